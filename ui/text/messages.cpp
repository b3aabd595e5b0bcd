#include "ui/text/messages.h"

#include <string_view>

#include "ui/text/big5.h"
#include "ui/text/language.h"

namespace orvane::text {
namespace {

// Traditional texts are Big5 bytes, every byte of a double-byte character escaped (a trail
// byte may be printable ASCII); the characters stand in the comment above each literal.
// The English texts are kept exactly as the players have always seen them, mistakes included.

// 連線中 (followed by the attempt number, then "...")
constexpr std::string_view kConnectingT = "\xB3\x73\xBD\x75\xA4\xA4";
constexpr std::string_view kConnectingDots = "...";
constexpr std::string_view kConnectingN = "connecting...";

// 連線中斷
constexpr std::string_view kDisconnectedT = "\xB3\x73\xBD\x75\xA4\xA4\xC2\x5F";
constexpr std::string_view kDisconnectedN = "Disconnected";

// 初始化失敗，請稍後再試
constexpr std::string_view kFailedToInitializeT =
    "\xAA\xEC\xA9\x6C\xA4\xC6\xA5\xA2\xB1\xD1\xA1\x41\xBD\xD0\xB5\x79\xAB\xE1\xA6\x41\xB8\xD5";
constexpr std::string_view kFailedToInitializeN = "Failed to initialize, try later, please";

// 還有 (count) 個檔案需要更新
constexpr std::string_view kRemainingBeforeT = "\xC1\xD9\xA6\xB3";
constexpr std::string_view kRemainingAfterT =
    "\xAD\xD3\xC0\xC9\xAE\xD7\xBB\xDD\xAD\x6E\xA7\xF3\xB7\x73";
// English: the count directly followed, without a blank, by one of these.
constexpr std::string_view kRemainingOneN = "file remain to be updated";
constexpr std::string_view kRemainingManyN = "files remain to be updated";

// 目前沒有需要更新的檔案
constexpr std::string_view kNothingToUpdateT =
    "\xA5\xD8\xAB\x65\xA8\x53\xA6\xB3\xBB\xDD\xAD\x6E\xA7\xF3\xB7\x73\xAA\xBA\xC0\xC9\xAE\xD7";
constexpr std::string_view kNothingToUpdateN = "No files updateing needed";

// 更新完成
constexpr std::string_view kFilesUpdatedT = "\xA7\xF3\xB7\x73\xA7\xB9\xA6\xA8";
constexpr std::string_view kFilesUpdatedN = "files updated";

// 檔案使用中無法更新
constexpr std::string_view kFileInUseT =
    "\xC0\xC9\xAE\xD7\xA8\xCF\xA5\xCE\xA4\xA4\xB5\x4C\xAA\x6B\xA7\xF3\xB7\x73";
constexpr std::string_view kFileInUseN = "The file is useing";

// Web 忙碌中請稍後再試
constexpr std::string_view kWebBusyT =
    "Web \xA6\xA3\xB8\x4C\xA4\xA4\xBD\xD0\xB5\x79\xAB\xE1\xA6\x41\xB8\xD5";
constexpr std::string_view kWebBusyN = "Web is busy, try later, please";

// 按下『強制更新』後,所有下載將完全更新一次,會耗用較長時間,您是否願意?
constexpr std::string_view kForceUpdateQuestionT =
    "\xAB\xF6\xA4\x55\xA1\x79\xB1\x6A\xA8\xEE\xA7\xF3\xB7\x73\xA1\x7A\xAB\xE1,"
    "\xA9\xD2\xA6\xB3\xA4\x55\xB8\xFC\xB1\x4E\xA7\xB9\xA5\xFE\xA7\xF3\xB7\x73\xA4\x40\xA6\xB8,"
    "\xB7\x7C\xAF\xD3\xA5\xCE\xB8\xFB\xAA\xF8\xAE\xC9\xB6\xA1,"
    "\xB1\x7A\xAC\x4F\xA7\x5F\xC4\x40\xB7\x4E?";
constexpr std::string_view kForceUpdateQuestionN =
    "After pushing \"Compulsive update\" button, it will update all downloads completely and "
    "will take longer time. Are you sure you want to do it?";

// 你確定要離開嗎?
constexpr std::string_view kExitQuestionT =
    "\xA7\x41\xBD\x54\xA9\x77\xAD\x6E\xC2\xF7\xB6\x7D\xB6\xDC?";
constexpr std::string_view kExitQuestionN = "Are you sure to exit ?";

// 其它
constexpr std::string_view kOtherServerT = "\xA8\xE4\xA5\xA6";
constexpr std::string_view kOtherServerN = "Other";

// Our own texts, with %1, %2, ... where FormatText puts its arguments.

// 未選取伺服器：isp1.dat 記錄的選擇不在 isp0.dat 的伺服器清單中。
// 請重新選擇伺服器，或刪除 isp1.dat。
constexpr std::string_view kNoServerSelectedT =
    "\xA5\xBC\xBF\xEF\xA8\xFA\xA6\xF8\xAA\x41\xBE\xB9\xA1\x47isp1.dat \xB0\x4F\xBF\xFD\xAA\xBA"
    "\xBF\xEF\xBE\xDC\xA4\xA3\xA6\x62 isp0.dat \xAA\xBA\xA6\xF8\xAA\x41\xBE\xB9\xB2\x4D"
    "\xB3\xE6\xA4\xA4\xA1\x43\xBD\xD0\xAD\xAB\xB7\x73\xBF\xEF\xBE\xDC\xA6\xF8\xAA\x41\xBE\xB9"
    "\xA1\x41\xA9\xCE\xA7\x52\xB0\xA3 isp1.dat\xA1\x43";
constexpr std::string_view kNoServerSelectedN =
    "No server is selected: isp1.dat remembers a choice that isp0.dat does not list. Please "
    "choose a server again, or delete isp1.dat.";

// 伺服器清單 isp0.dat 已損壞：「%1」這一行的連接埠或逾時設定無效（第 3、
// 4 欄必須是整數）。請重新安裝 isp0.dat，或洽詢遊戲客服。
constexpr std::string_view kServerLineDamagedT =
    "\xA6\xF8\xAA\x41\xBE\xB9\xB2\x4D\xB3\xE6 isp0.dat \xA4\x77\xB7\x6C\xC3\x61\xA1\x47"
    "\xA1\x75%1\xA1\x76\xB3\x6F\xA4\x40\xA6\xE6\xAA\xBA\xB3\x73\xB1\xB5\xB0\xF0\xA9\xCE"
    "\xB9\x4F\xAE\xC9\xB3\x5D\xA9\x77\xB5\x4C\xAE\xC4\xA1\x5D\xB2\xC4 3\xA1\x42"
    "4 \xC4\xE6"
    "\xA5\xB2\xB6\xB7\xAC\x4F\xBE\xE3\xBC\xC6\xA1\x5E\xA1\x43\xBD\xD0\xAD\xAB\xB7\x73\xA6\x77"
    "\xB8\xCB isp0.dat\xA1\x41\xA9\xCE\xAC\xA2\xB8\xDF\xB9\x43\xC0\xB8\xAB\xC8\xAA\x41\xA1\x43";
constexpr std::string_view kServerLineDamagedN =
    "The server list isp0.dat is damaged: the line \"%1\" has no valid port or time-out (fields"
    " 3 and 4 must be whole numbers). Please reinstall isp0.dat or ask the game's support.";

// 伺服器清單 isp0.dat 在「end」這一行之前沒有列出任何伺服器。
// 請重新安裝 isp0.dat，或洽詢遊戲客服。
constexpr std::string_view kServerListEmptyT =
    "\xA6\xF8\xAA\x41\xBE\xB9\xB2\x4D\xB3\xE6 isp0.dat \xA6\x62\xA1\x75"
    "end\xA1\x76\xB3\x6F"
    "\xA4\x40\xA6\xE6\xA4\xA7\xAB\x65\xA8\x53\xA6\xB3\xA6\x43\xA5\x58\xA5\xF4\xA6\xF3\xA6\xF8"
    "\xAA\x41\xBE\xB9\xA1\x43\xBD\xD0\xAD\xAB\xB7\x73\xA6\x77\xB8\xCB isp0.dat\xA1\x41\xA9\xCE"
    "\xAC\xA2\xB8\xDF\xB9\x43\xC0\xB8\xAB\xC8\xAA\x41\xA1\x43";
constexpr std::string_view kServerListEmptyN =
    "The server list isp0.dat names no server before its \"end\" line. Please reinstall "
    "isp0.dat or ask the game's support.";

// %1 中的 [TRUST] KEY 設定不是 Ed25519 公開金鑰（應為 64
// 個十六進位數字，或 44 個 base64 字元）：「%2」。本次不會更新任何檔案。
// 請填入遊戲發行商提供的公開金鑰（或刪除這項設定），然後重新啟動更新程式。
constexpr std::string_view kMalformedTrustKeyT =
    "%1 \xA4\xA4\xAA\xBA [TRUST] KEY \xB3\x5D\xA9\x77\xA4\xA3\xAC\x4F Ed25519 \xA4\xBD\xB6\x7D"
    "\xAA\xF7\xC6\x5F\xA1\x5D\xC0\xB3\xAC\xB0 64 \xAD\xD3\xA4\x51\xA4\xBB\xB6\x69\xA6\xEC"
    "\xBC\xC6\xA6\x72\xA1\x41\xA9\xCE 44 \xAD\xD3 base64 \xA6\x72\xA4\xB8\xA1\x5E\xA1\x47"
    "\xA1\x75%2\xA1\x76\xA1\x43\xA5\xBB\xA6\xB8\xA4\xA3\xB7\x7C\xA7\xF3\xB7\x73\xA5\xF4"
    "\xA6\xF3\xC0\xC9\xAE\xD7\xA1\x43\xBD\xD0\xB6\xF1\xA4\x4A\xB9\x43\xC0\xB8\xB5\x6F\xA6\xE6"
    "\xB0\xD3\xB4\xA3\xA8\xD1\xAA\xBA\xA4\xBD\xB6\x7D\xAA\xF7\xC6\x5F\xA1\x5D\xA9\xCE\xA7\x52"
    "\xB0\xA3\xB3\x6F\xB6\xB5\xB3\x5D\xA9\x77\xA1\x5E\xA1\x41\xB5\x4D\xAB\xE1\xAD\xAB\xB7\x73"
    "\xB1\xD2\xB0\xCA\xA7\xF3\xB7\x73\xB5\x7B\xA6\xA1\xA1\x43";
constexpr std::string_view kMalformedTrustKeyN =
    "The setting [TRUST] KEY in %1 is not an Ed25519 public key (64 hex digits, or 44 "
    "characters of base64): \"%2\". Nothing is updated. Please put the public key the game's "
    "publisher gives there (or remove the setting), then start the updater again.";

// 已拒絕伺服器 %1 的更新清單：%2。這份清單可能不是由遊戲發行商發布的。
// 沒有更新任何檔案；請稍後再試或選擇其他伺服器，若情況持續，請通知遊戲營運團隊。
constexpr std::string_view kListRefusedT =
    "\xA4\x77\xA9\xDA\xB5\xB4\xA6\xF8\xAA\x41\xBE\xB9 %1 \xAA\xBA\xA7\xF3\xB7\x73\xB2\x4D"
    "\xB3\xE6\xA1\x47%2\xA1\x43\xB3\x6F\xA5\xF7\xB2\x4D\xB3\xE6\xA5\x69\xAF\xE0\xA4\xA3"
    "\xAC\x4F\xA5\xD1\xB9\x43\xC0\xB8\xB5\x6F\xA6\xE6\xB0\xD3\xB5\x6F\xA5\xAC\xAA\xBA\xA1\x43"
    "\xA8\x53\xA6\xB3\xA7\xF3\xB7\x73\xA5\xF4\xA6\xF3\xC0\xC9\xAE\xD7\xA1\x46\xBD\xD0\xB5\x79"
    "\xAB\xE1\xA6\x41\xB8\xD5\xA9\xCE\xBF\xEF\xBE\xDC\xA8\xE4\xA5\x4C\xA6\xF8\xAA\x41\xBE\xB9"
    "\xA1\x41\xAD\x59\xB1\xA1\xAA\x70\xAB\xF9\xC4\xF2\xA1\x41\xBD\xD0\xB3\x71\xAA\xBE\xB9\x43"
    "\xC0\xB8\xC0\xE7\xB9\x42\xB9\xCE\xB6\xA4\xA1\x43";
constexpr std::string_view kListRefusedN =
    "The update list of the server %1 is refused: %2. It may not come from the game's "
    "publisher. No file is updated; please try again later or choose another server, and tell"
    " the game's operator if this goes on.";

// 找不到清單的簽章檔 update3.sig
constexpr std::string_view kRefusedNoSignatureT =
    "\xA7\xE4\xA4\xA3\xA8\xEC\xB2\x4D\xB3\xE6\xAA\xBA\xC3\xB1\xB3\xB9\xC0\xC9 update3.sig";
constexpr std::string_view kRefusedNoSignatureN = "the list's signature update3.sig is missing";

// update3.sig 中沒有有效的簽章
constexpr std::string_view kRefusedBadSignatureFileT =
    "update3.sig \xA4\xA4\xA8\x53\xA6\xB3\xA6\xB3\xAE\xC4\xAA\xBA\xC3\xB1\xB3\xB9";
constexpr std::string_view kRefusedBadSignatureFileN = "update3.sig does not hold a signature";

// update3.dat 並非以 FtpConfig.ini [TRUST] KEY
// 所設定的金鑰簽署
constexpr std::string_view kRefusedBadSignatureT =
    "update3.dat \xA8\xC3\xAB\x44\xA5\x48 FtpConfig.ini [TRUST] KEY \xA9\xD2\xB3\x5D\xA9\x77"
    "\xAA\xBA\xAA\xF7\xC6\x5F\xC3\xB1\xB8\x70";
constexpr std::string_view kRefusedBadSignatureN =
    "update3.dat is not signed by the key in FtpConfig.ini [TRUST] KEY";

// update3.dat 的第一行沒有序號與到期時間
constexpr std::string_view kRefusedBadHeaderT =
    "update3.dat \xAA\xBA\xB2\xC4\xA4\x40\xA6\xE6\xA8\x53\xA6\xB3\xA7\xC7\xB8\xB9\xBB\x50"
    "\xA8\xEC\xB4\xC1\xAE\xC9\xB6\xA1";
constexpr std::string_view kRefusedBadHeaderN =
    "the first line of update3.dat carries no serial number and expiry";

// update3.dat 的第 %1 行沒有有效的 sha256= 欄位
constexpr std::string_view kRefusedMissingDigestT =
    "update3.dat \xAA\xBA\xB2\xC4 %1 \xA6\xE6\xA8\x53\xA6\xB3\xA6\xB3\xAE\xC4\xAA\xBA sha256= "
    "\xC4\xE6\xA6\xEC";
constexpr std::string_view kRefusedMissingDigestN =
    "line %1 of update3.dat has no valid sha256= field";

// update3.dat 的序號 %1 比本機已安裝的序號 %2 還舊
constexpr std::string_view kRefusedRollbackT =
    "update3.dat \xAA\xBA\xA7\xC7\xB8\xB9 %1 \xA4\xF1\xA5\xBB\xBE\xF7\xA4\x77\xA6\x77\xB8\xCB"
    "\xAA\xBA\xA7\xC7\xB8\xB9 %2 \xC1\xD9\xC2\xC2";
constexpr std::string_view kRefusedRollbackN =
    "update3.dat has serial %1, older than the serial %2 already installed here";

// update3.dat 已於 %1 到期
constexpr std::string_view kRefusedExpiredT = "update3.dat \xA4\x77\xA9\xF3 %1 \xA8\xEC\xB4\xC1";
constexpr std::string_view kRefusedExpiredN = "update3.dat expired at %1";

// 剛從 %2 下載的更新清單 %1 無法讀取。請檢查遊戲資料夾的存取權限，然後再試一次。
constexpr std::string_view kListUnreadableT =
    "\xAD\xE8\xB1\x71 %2 \xA4\x55\xB8\xFC\xAA\xBA\xA7\xF3\xB7\x73\xB2\x4D\xB3\xE6 %1 \xB5\x4C"
    "\xAA\x6B\xC5\xAA\xA8\xFA\xA1\x43\xBD\xD0\xC0\xCB\xAC\x64\xB9\x43\xC0\xB8\xB8\xEA\xAE\xC6"
    "\xA7\xA8\xAA\xBA\xA6\x73\xA8\xFA\xC5\x76\xAD\xAD\xA1\x41\xB5\x4D\xAB\xE1\xA6\x41\xB8\xD5"
    "\xA4\x40\xA6\xB8\xA1\x43";
constexpr std::string_view kListUnreadableN =
    "The update list %1 just downloaded from %2 cannot be read. Please check the game "
    "folder's permissions and try again.";

// 已通過檢查的更新清單無法存為 %1（檔案是否為唯讀，或正被其他程式開啟？）。請再試一次。
constexpr std::string_view kListNotPlacedT =
    "\xA4\x77\xB3\x71\xB9\x4C\xC0\xCB\xAC\x64\xAA\xBA\xA7\xF3\xB7\x73\xB2\x4D\xB3\xE6\xB5\x4C"
    "\xAA\x6B\xA6\x73\xAC\xB0 %1\xA1\x5D\xC0\xC9\xAE\xD7\xAC\x4F\xA7\x5F\xAC\xB0\xB0\xDF"
    "\xC5\xAA\xA1\x41\xA9\xCE\xA5\xBF\xB3\x51\xA8\xE4\xA5\x4C\xB5\x7B\xA6\xA1\xB6\x7D\xB1\xD2"
    "\xA1\x48\xA1\x5E\xA1\x43\xBD\xD0\xA6\x41\xB8\xD5\xA4\x40\xA6\xB8\xA1\x43";
constexpr std::string_view kListNotPlacedN =
    "The checked update list cannot be put in place as %1 (is it write-protected, or open in "
    "another program?). Please try again.";

// %1：update3.dat 下載不完整（只收到 %2 位元組，應為 %3 位元組）。
// 請稍後再試。
constexpr std::string_view kListIncompleteT =
    "%1\xA1\x47update3.dat \xA4\x55\xB8\xFC\xA4\xA3\xA7\xB9\xBE\xE3\xA1\x5D\xA5\x75\xA6\xAC"
    "\xA8\xEC %2 \xA6\xEC\xA4\xB8\xB2\xD5\xA1\x41\xC0\xB3\xAC\xB0 %3 \xA6\xEC\xA4\xB8\xB2\xD5"
    "\xA1\x5E\xA1\x43\xBD\xD0\xB5\x79\xAB\xE1\xA6\x41\xB8\xD5\xA1\x43";
constexpr std::string_view kListIncompleteN =
    "%1: update3.dat arrived incomplete (%2 of %3 bytes). Try again later.";

// 沒有可用的 FTP 連線來下載 %1：連線檢查未能連上任何 FTP 伺服器。
// 請重新啟動更新程式。
constexpr std::string_view kNoFtpConnectionT =
    "\xA8\x53\xA6\xB3\xA5\x69\xA5\xCE\xAA\xBA FTP \xB3\x73\xBD\x75\xA8\xD3\xA4\x55\xB8\xFC %1"
    "\xA1\x47\xB3\x73\xBD\x75\xC0\xCB\xAC\x64\xA5\xBC\xAF\xE0\xB3\x73\xA4\x57\xA5\xF4\xA6\xF3 "
    "FTP \xA6\xF8\xAA\x41\xBE\xB9\xA1\x43\xBD\xD0\xAD\xAB\xB7\x73\xB1\xD2\xB0\xCA\xA7\xF3"
    "\xB7\x73\xB5\x7B\xA6\xA1\xA1\x43";
constexpr std::string_view kNoFtpConnectionN =
    "No FTP connection to download %1 with: the connection check did not reach an FTP server."
    " Please restart the updater.";

// 無法寫入已安裝版本清單 %1（磁碟是否已滿或設為唯讀？）。檔案都已更新，
// 但若關閉更新程式時仍無法儲存這份清單，下次啟動時會重新下載這些檔案。
constexpr std::string_view kLocalListNotSavedT =
    "\xB5\x4C\xAA\x6B\xBC\x67\xA4\x4A\xA4\x77\xA6\x77\xB8\xCB\xAA\xA9\xA5\xBB\xB2\x4D\xB3\xE6 "
    "%1\xA1\x5D\xBA\xCF\xBA\xD0\xAC\x4F\xA7\x5F\xA4\x77\xBA\xA1\xA9\xCE\xB3\x5D\xAC\xB0"
    "\xB0\xDF\xC5\xAA\xA1\x48\xA1\x5E\xA1\x43\xC0\xC9\xAE\xD7\xB3\xA3\xA4\x77\xA7\xF3\xB7\x73"
    "\xA1\x41\xA6\xFD\xAD\x59\xC3\xF6\xB3\xAC\xA7\xF3\xB7\x73\xB5\x7B\xA6\xA1\xAE\xC9\xA4\xB4"
    "\xB5\x4C\xAA\x6B\xC0\x78\xA6\x73\xB3\x6F\xA5\xF7\xB2\x4D\xB3\xE6\xA1\x41\xA4\x55\xA6\xB8"
    "\xB1\xD2\xB0\xCA\xAE\xC9\xB7\x7C\xAD\xAB\xB7\x73\xA4\x55\xB8\xFC\xB3\x6F\xA8\xC7\xC0\xC9"
    "\xAE\xD7\xA1\x43";
constexpr std::string_view kLocalListNotSavedN =
    "The list of installed versions %1 could not be written (disk full or write-protected?). "
    "The files are updated, but the next start will fetch them again unless the list can be "
    "saved when the updater closes.";

// %1 的更新項目指向本機版本清單 update2.dat 的第 %2 行，
// 但這份清單只有第 1 到 %3 行。請關閉更新程式後重新啟動，以重新比對清單。
constexpr std::string_view kEntryLineMissingT =
    "%1 \xAA\xBA\xA7\xF3\xB7\x73\xB6\xB5\xA5\xD8\xAB\xFC\xA6\x56\xA5\xBB\xBE\xF7\xAA\xA9"
    "\xA5\xBB\xB2\x4D\xB3\xE6 update2.dat \xAA\xBA\xB2\xC4 %2 \xA6\xE6\xA1\x41\xA6\xFD\xB3\x6F"
    "\xA5\xF7\xB2\x4D\xB3\xE6\xA5\x75\xA6\xB3\xB2\xC4 1 \xA8\xEC %3 \xA6\xE6\xA1\x43\xBD\xD0"
    "\xC3\xF6\xB3\xAC\xA7\xF3\xB7\x73\xB5\x7B\xA6\xA1\xAB\xE1\xAD\xAB\xB7\x73\xB1\xD2\xB0\xCA"
    "\xA1\x41\xA5\x48\xAD\xAB\xB7\x73\xA4\xF1\xB9\xEF\xB2\x4D\xB3\xE6\xA1\x43";
constexpr std::string_view kEntryLineMissingN =
    "The update entry for %1 names line %2 of the local version list update2.dat, which has "
    "lines 1 to %3. Close the patcher and start it again to compare the lists afresh.";

// %1 的更新項目指向本機版本清單 update2.dat 的第 %2 行，
// 但這份清單沒有任何檔案記錄。請關閉更新程式後重新啟動，以重新比對清單。
constexpr std::string_view kEntryLineMissingNoLinesT =
    "%1 \xAA\xBA\xA7\xF3\xB7\x73\xB6\xB5\xA5\xD8\xAB\xFC\xA6\x56\xA5\xBB\xBE\xF7\xAA\xA9"
    "\xA5\xBB\xB2\x4D\xB3\xE6 update2.dat \xAA\xBA\xB2\xC4 %2 \xA6\xE6\xA1\x41\xA6\xFD\xB3\x6F"
    "\xA5\xF7\xB2\x4D\xB3\xE6\xA8\x53\xA6\xB3\xA5\xF4\xA6\xF3\xC0\xC9\xAE\xD7\xB0\x4F\xBF\xFD"
    "\xA1\x43\xBD\xD0\xC3\xF6\xB3\xAC\xA7\xF3\xB7\x73\xB5\x7B\xA6\xA1\xAB\xE1\xAD\xAB\xB7\x73"
    "\xB1\xD2\xB0\xCA\xA1\x41\xA5\x48\xAD\xAB\xB7\x73\xA4\xF1\xB9\xEF\xB2\x4D\xB3\xE6\xA1\x43";
constexpr std::string_view kEntryLineMissingNoLinesN =
    "The update entry for %1 names line %2 of the local version list update2.dat, which has "
    "no file lines. Close the patcher and start it again to compare the lists afresh.";

// 無法將已接受的更新清單序號記錄到 %1（磁碟是否已滿或設為唯讀？）。更新會繼續進行，
// 但日後可能在未察覺的情況下接受較舊的清單；請確認遊戲資料夾可以寫入，
// 然後重新啟動更新程式。
constexpr std::string_view kSerialNotRecordedT =
    "\xB5\x4C\xAA\x6B\xB1\x4E\xA4\x77\xB1\xB5\xA8\xFC\xAA\xBA\xA7\xF3\xB7\x73\xB2\x4D\xB3\xE6"
    "\xA7\xC7\xB8\xB9\xB0\x4F\xBF\xFD\xA8\xEC %1\xA1\x5D\xBA\xCF\xBA\xD0\xAC\x4F\xA7\x5F"
    "\xA4\x77\xBA\xA1\xA9\xCE\xB3\x5D\xAC\xB0\xB0\xDF\xC5\xAA\xA1\x48\xA1\x5E\xA1\x43\xA7\xF3"
    "\xB7\x73\xB7\x7C\xC4\x7E\xC4\xF2\xB6\x69\xA6\xE6\xA1\x41\xA6\xFD\xA4\xE9\xAB\xE1\xA5\x69"
    "\xAF\xE0\xA6\x62\xA5\xBC\xB9\xEE\xC4\xB1\xAA\xBA\xB1\xA1\xAA\x70\xA4\x55\xB1\xB5\xA8\xFC"
    "\xB8\xFB\xC2\xC2\xAA\xBA\xB2\x4D\xB3\xE6\xA1\x46\xBD\xD0\xBD\x54\xBB\x7B\xB9\x43\xC0\xB8"
    "\xB8\xEA\xAE\xC6\xA7\xA8\xA5\x69\xA5\x48\xBC\x67\xA4\x4A\xA1\x41\xB5\x4D\xAB\xE1\xAD\xAB"
    "\xB7\x73\xB1\xD2\xB0\xCA\xA7\xF3\xB7\x73\xB5\x7B\xA6\xA1\xA1\x43";
constexpr std::string_view kSerialNotRecordedN =
    "The serial of the accepted update list could not be recorded in %1 (disk full or write-"
    "protected?). The update goes on, but an older list could later be accepted unnoticed; "
    "please make the game folder writable, then start the updater again.";

// 新的遊戲啟動程式 %1 與更新清單不符，因此沒有換上，並已刪除；將改為啟動原有的
// 遊戲啟動程式。請重新啟動更新程式以再次下載新的啟動程式；若問題持續發生，
// 請通知遊戲營運單位。
constexpr std::string_view kLauncherRefusedT =
    "\xB7\x73\xAA\xBA\xB9\x43\xC0\xB8\xB1\xD2\xB0\xCA\xB5\x7B\xA6\xA1 %1 \xBB\x50\xA7\xF3"
    "\xB7\x73\xB2\x4D\xB3\xE6\xA4\xA3\xB2\xC5\xA1\x41\xA6\x5D\xA6\xB9\xA8\x53\xA6\xB3"
    "\xB4\xAB\xA4\x57\xA1\x41\xA8\xC3\xA4\x77\xA7\x52\xB0\xA3\xA1\x46\xB1\x4E\xA7\xEF"
    "\xAC\xB0\xB1\xD2\xB0\xCA\xAD\xEC\xA6\xB3\xAA\xBA\xB9\x43\xC0\xB8\xB1\xD2\xB0\xCA"
    "\xB5\x7B\xA6\xA1\xA1\x43\xBD\xD0\xAD\xAB\xB7\x73\xB1\xD2\xB0\xCA\xA7\xF3\xB7\x73"
    "\xB5\x7B\xA6\xA1\xA5\x48\xA6\x41\xA6\xB8\xA4\x55\xB8\xFC\xB7\x73\xAA\xBA\xB1\xD2"
    "\xB0\xCA\xB5\x7B\xA6\xA1\xA1\x46\xAD\x59\xB0\xDD\xC3\x44\xAB\xF9\xC4\xF2\xB5\x6F"
    "\xA5\xCD\xA1\x41\xBD\xD0\xB3\x71\xAA\xBE\xB9\x43\xC0\xB8\xC0\xE7\xB9\x42\xB3\xE6"
    "\xA6\xEC\xA1\x43";
constexpr std::string_view kLauncherRefusedN =
    "The new game launcher %1 does not match the update list, so it was not put in place and "
    "has been removed; the game launcher already installed is started instead. Please start "
    "the updater again to download the new launcher, and tell the game's operator if this "
    "goes on.";

// %1 中的 [TRUST] KEY 設定是簽署用的私密金鑰，而不是公開金鑰。
// 本次不會更新任何檔案，也不會顯示這項設定的內容。
// 請立即刪除它並填入遊戲發行商提供的公開金鑰，然後重新啟動更新程式；
// 也請通知遊戲營運團隊，這把私密金鑰必須視為已外洩。
constexpr std::string_view kSecretTrustKeyT =
    "%1 \xA4\xA4\xAA\xBA [TRUST] KEY \xB3\x5D\xA9\x77\xAC\x4F\xC3\xB1\xB8\x70\xA5\xCE"
    "\xAA\xBA\xA8\x70\xB1\x4B\xAA\xF7\xC6\x5F\xA1\x41\xA6\xD3\xA4\xA3\xAC\x4F\xA4\xBD"
    "\xB6\x7D\xAA\xF7\xC6\x5F\xA1\x43\xA5\xBB\xA6\xB8\xA4\xA3\xB7\x7C\xA7\xF3\xB7\x73"
    "\xA5\xF4\xA6\xF3\xC0\xC9\xAE\xD7\xA1\x41\xA4\x5D\xA4\xA3\xB7\x7C\xC5\xE3\xA5\xDC"
    "\xB3\x6F\xB6\xB5\xB3\x5D\xA9\x77\xAA\xBA\xA4\xBA\xAE\x65\xA1\x43\xBD\xD0\xA5\xDF"
    "\xA7\x59\xA7\x52\xB0\xA3\xA5\xA6\xA8\xC3\xB6\xF1\xA4\x4A\xB9\x43\xC0\xB8\xB5\x6F"
    "\xA6\xE6\xB0\xD3\xB4\xA3\xA8\xD1\xAA\xBA\xA4\xBD\xB6\x7D\xAA\xF7\xC6\x5F\xA1\x41"
    "\xB5\x4D\xAB\xE1\xAD\xAB\xB7\x73\xB1\xD2\xB0\xCA\xA7\xF3\xB7\x73\xB5\x7B\xA6\xA1"
    "\xA1\x46\xA4\x5D\xBD\xD0\xB3\x71\xAA\xBE\xB9\x43\xC0\xB8\xC0\xE7\xB9\x42\xB9\xCE"
    "\xB6\xA4\xA1\x41\xB3\x6F\xA7\xE2\xA8\x70\xB1\x4B\xAA\xF7\xC6\x5F\xA5\xB2\xB6\xB7"
    "\xB5\xF8\xAC\xB0\xA4\x77\xA5\x7E\xAC\xAA\xA1\x43";
constexpr std::string_view kSecretTrustKeyN =
    "The setting [TRUST] KEY in %1 holds a secret signing key, not the public key. Nothing is "
    "updated, and the setting is not shown. Please remove it at once and put the public key "
    "the game's publisher gives there, then start the updater again; and tell the game's "
    "operator, who must treat that secret key as leaked.";

// 已接受更新清單的序號紀錄 %1 存在，但無法讀取。
// 為避免接受較舊的清單，本次不會更新任何檔案。請確認這個檔案可以讀取，然後重新啟動更新程式；
// 若問題持續，請洽詢遊戲客服。
constexpr std::string_view kSerialUnreadableT =
    "\xA4\x77\xB1\xB5\xA8\xFC\xA7\xF3\xB7\x73\xB2\x4D\xB3\xE6\xAA\xBA\xA7\xC7\xB8\xB9"
    "\xAC\xF6\xBF\xFD %1 \xA6\x73\xA6\x62\xA1\x41\xA6\xFD\xB5\x4C\xAA\x6B\xC5\xAA\xA8\xFA"
    "\xA1\x43\xAC\xB0\xC1\xD7\xA7\x4B\xB1\xB5\xA8\xFC\xB8\xFB\xC2\xC2\xAA\xBA\xB2\x4D"
    "\xB3\xE6\xA1\x41\xA5\xBB\xA6\xB8\xA4\xA3\xB7\x7C\xA7\xF3\xB7\x73\xA5\xF4\xA6\xF3"
    "\xC0\xC9\xAE\xD7\xA1\x43\xBD\xD0\xBD\x54\xBB\x7B\xB3\x6F\xAD\xD3\xC0\xC9\xAE\xD7"
    "\xA5\x69\xA5\x48\xC5\xAA\xA8\xFA\xA1\x41\xB5\x4D\xAB\xE1\xAD\xAB\xB7\x73\xB1\xD2"
    "\xB0\xCA\xA7\xF3\xB7\x73\xB5\x7B\xA6\xA1\xA1\x46\xAD\x59\xB0\xDD\xC3\x44\xAB\xF9"
    "\xC4\xF2\xA1\x41\xBD\xD0\xAC\xA2\xB8\xDF\xB9\x43\xC0\xB8\xAB\xC8\xAA\x41\xA1\x43";
constexpr std::string_view kSerialUnreadableN =
    "The record of accepted update lists %1 is there but cannot be read. Nothing is updated, "
    "as an older list could otherwise be accepted. Please make the file readable, then start "
    "the updater again; ask the game's support if this goes on.";

// 已接受更新清單的序號紀錄 %1 已損壞：其中沒有序號。
// 為避免接受較舊的清單，本次不會更新任何檔案。
// 請向遊戲客服詢問目前的序號並寫入這個檔案，或刪除這個檔案，然後重新啟動更新程式。
constexpr std::string_view kSerialDamagedT =
    "\xA4\x77\xB1\xB5\xA8\xFC\xA7\xF3\xB7\x73\xB2\x4D\xB3\xE6\xAA\xBA\xA7\xC7\xB8\xB9"
    "\xAC\xF6\xBF\xFD %1 \xA4\x77\xB7\x6C\xC3\x61\xA1\x47\xA8\xE4\xA4\xA4\xA8\x53\xA6\xB3"
    "\xA7\xC7\xB8\xB9\xA1\x43\xAC\xB0\xC1\xD7\xA7\x4B\xB1\xB5\xA8\xFC\xB8\xFB\xC2\xC2"
    "\xAA\xBA\xB2\x4D\xB3\xE6\xA1\x41\xA5\xBB\xA6\xB8\xA4\xA3\xB7\x7C\xA7\xF3\xB7\x73"
    "\xA5\xF4\xA6\xF3\xC0\xC9\xAE\xD7\xA1\x43\xBD\xD0\xA6\x56\xB9\x43\xC0\xB8\xAB\xC8"
    "\xAA\x41\xB8\xDF\xB0\xDD\xA5\xD8\xAB\x65\xAA\xBA\xA7\xC7\xB8\xB9\xA8\xC3\xBC\x67"
    "\xA4\x4A\xB3\x6F\xAD\xD3\xC0\xC9\xAE\xD7\xA1\x41\xA9\xCE\xA7\x52\xB0\xA3\xB3\x6F"
    "\xAD\xD3\xC0\xC9\xAE\xD7\xA1\x41\xB5\x4D\xAB\xE1\xAD\xAB\xB7\x73\xB1\xD2\xB0\xCA"
    "\xA7\xF3\xB7\x73\xB5\x7B\xA6\xA1\xA1\x43";
constexpr std::string_view kSerialDamagedN =
    "The record of accepted update lists %1 is damaged: it does not hold a serial number. "
    "Nothing is updated, as an older list could otherwise be accepted. Please ask the game's "
    "support for the current serial and write it in the file, or delete the file, then start "
    "the updater again.";

// 已移除 %1：遊戲已不再使用此檔案
constexpr std::string_view kFileRemovedT =
    "\xA4w\xB2\xBE\xB0\xA3 %1\xA1G\xB9\x43\xC0\xB8\xA4w\xA4\xA3\xA6\x41\xA8\xCF\xA5\xCE\xA6\xB9"
    "\xC0\xC9\xAE\xD7";
constexpr std::string_view kFileRemovedN = "%1: removed, the game no longer uses it";

// %1 已不屬於遊戲，但無法刪除；請關閉使用這個檔案的程式，再執行一次更新程式。
constexpr std::string_view kFileNotRemovedT =
    "%1 \xA4w\xA4\xA3\xC4\xDD\xA9\xF3\xB9\x43\xC0\xB8\xA1\x41\xA6\xFD\xB5L\xAAk\xA7R\xB0\xA3"
    "\xA1\x46\xBD\xD0\xC3\xF6\xB3\xAC\xA8\xCF\xA5\xCE\xB3o\xAD\xD3\xC0\xC9\xAE\xD7\xAA\xBA"
    "\xB5{\xA6\xA1\xA1\x41\xA6\x41\xB0\xF5\xA6\xE6\xA4@\xA6\xB8\xA7\xF3\xB7s\xB5{\xA6\xA1\xA1\x43";
constexpr std::string_view kFileNotRemovedN =
    "%1 is no longer part of the game but could not be deleted; close the program that uses "
    "it and run the patcher again.";

// 伺服器更新清單 update3.dat 中 %2 的檔案大小「%1」不是有效的整數。
// 更新清單已損壞，請稍後再試。
constexpr std::string_view kEntrySizeNotNumberT =
    "\xA6\xF8\xAA\x41\xBE\xB9\xA7\xF3\xB7\x73\xB2\x4D\xB3\xE6 update3.dat \xA4\xA4 %2 \xAA\xBA"
    "\xC0\xC9\xAE\xD7\xA4\x6A\xA4\x70\xA1\x75%1\xA1\x76\xA4\xA3\xAC\x4F\xA6\xB3\xAE\xC4"
    "\xAA\xBA\xBE\xE3\xBC\xC6\xA1\x43\xA7\xF3\xB7\x73\xB2\x4D\xB3\xE6\xA4\x77\xB7\x6C\xC3\x61"
    "\xA1\x41\xBD\xD0\xB5\x79\xAB\xE1\xA6\x41\xB8\xD5\xA1\x43";
constexpr std::string_view kEntrySizeNotNumberN =
    "'%1' is not a valid integer value (the size of %2 in the server's update list "
    "update3.dat). The update list is damaged: please try again later.";

// 伺服器更新清單 update3.dat 中 %2 的本機清單行號「%1」不是有效的整數。
// 更新清單已損壞，請稍後再試。
constexpr std::string_view kEntryLineNotNumberT =
    "\xA6\xF8\xAA\x41\xBE\xB9\xA7\xF3\xB7\x73\xB2\x4D\xB3\xE6 update3.dat \xA4\xA4 %2 \xAA\xBA"
    "\xA5\xBB\xBE\xF7\xB2\x4D\xB3\xE6\xA6\xE6\xB8\xB9\xA1\x75%1\xA1\x76\xA4\xA3\xAC\x4F"
    "\xA6\xB3\xAE\xC4\xAA\xBA\xBE\xE3\xBC\xC6\xA1\x43\xA7\xF3\xB7\x73\xB2\x4D\xB3\xE6\xA4\x77"
    "\xB7\x6C\xC3\x61\xA1\x41\xBD\xD0\xB5\x79\xAB\xE1\xA6\x41\xB8\xD5\xA1\x43";
constexpr std::string_view kEntryLineNotNumberN =
    "'%1' is not a valid integer value (the local list line of %2 in the server's update list"
    " update3.dat). The update list is damaged: please try again later.";

// 有 %1 個檔案未能更新
constexpr std::string_view kFilesNotUpdatedT =
    "\xA6\xB3 %1 \xAD\xD3\xC0\xC9\xAE\xD7\xA5\xBC\xAF\xE0\xA7\xF3\xB7\x73";
constexpr std::string_view kFilesNotUpdatedN = "%1 files not updated";

// %2 個需要更新的檔案中有 %1 個未能安裝，這些檔案維持原來的版本，遊戲尚未更新完成：
// (%3, one line each)
// 請關閉更新程式後重新啟動，再試一次；若情況持續，請通知遊戲營運團隊。
constexpr std::string_view kEntriesNotAppliedT =
    "%2 \xAD\xD3\xBB\xDD\xAD\x6E\xA7\xF3\xB7\x73\xAA\xBA\xC0\xC9\xAE\xD7\xA4\xA4\xA6\xB3"
    " %1 \xAD\xD3\xA5\xBC\xAF\xE0\xA6\x77\xB8\xCB\xA1\x41\xB3\x6F\xA8\xC7\xC0\xC9\xAE\xD7"
    "\xBA\xFB\xAB\xF9\xAD\xEC\xA8\xD3\xAA\xBA\xAA\xA9\xA5\xBB\xA1\x41\xB9\x43\xC0\xB8\xA9\x7C"
    "\xA5\xBC\xA7\xF3\xB7\x73\xA7\xB9\xA6\xA8\xA1\x47"
    "\n%3\n"
    "\xBD\xD0\xC3\xF6\xB3\xAC\xA7\xF3\xB7\x73\xB5\x7B\xA6\xA1\xAB\xE1\xAD\xAB\xB7\x73\xB1\xD2"
    "\xB0\xCA\xA1\x41\xA6\x41\xB8\xD5\xA4\x40\xA6\xB8\xA1\x46\xAD\x59\xB1\xA1\xAA\x70\xAB\xF9"
    "\xC4\xF2\xA1\x41\xBD\xD0\xB3\x71\xAA\xBE\xB9\x43\xC0\xB8\xC0\xE7\xB9\x42\xB9\xCE\xB6\xA4"
    "\xA1\x43";
constexpr std::string_view kEntriesNotAppliedN =
    "%1 of the %2 files to update could not be installed; they keep their old versions and "
    "the game is not up to date:\n%3\nClose the patcher and start it again to try once more; "
    "if this goes on, tell the game's operator.";

// （另有 %1 個檔案）
constexpr std::string_view kEntriesNotAppliedMoreT =
    "\xA1\x5D\xA5\x74\xA6\xB3 %1 \xAD\xD3\xC0\xC9\xAE\xD7\xA1\x5E";
constexpr std::string_view kEntriesNotAppliedMoreN = "(and %1 more files)";

// 已安裝版本清單 %1 是空的或已損壞（第一行不是
// AVWSEN），無法得知已安裝了哪些檔案。更新清單中的每個檔案都當作尚未安裝：已符合清單
// installed-sha256= 的檔案會保留而不重新下載，其餘的會重新下載。
constexpr std::string_view kLocalListUnknownT =
    "\xA4\x77\xA6\x77\xB8\xCB\xAA\xA9\xA5\xBB\xB2\x4D\xB3\xE6 %1 \xAC\x4F\xAA\xC5\xAA\xBA"
    "\xA9\xCE\xA4\x77\xB7\x6C\xC3\x61\xA1\x5D\xB2\xC4\xA4\x40\xA6\xE6\xA4\xA3\xAC\x4F "
    "AVWSEN\xA1\x5E\xA1\x41\xB5\x4C\xAA\x6B\xB1\x6F\xAA\xBE\xA4\x77\xA6\x77\xB8\xCB\xA4\x46"
    "\xAD\xFE\xA8\xC7\xC0\xC9\xAE\xD7\xA1\x43\xA7\xF3\xB7\x73\xB2\x4D\xB3\xE6\xA4\xA4\xAA\xBA"
    "\xA8\x43\xAD\xD3\xC0\xC9\xAE\xD7\xB3\xA3\xB7\xED\xA7\x40\xA9\x7C\xA5\xBC\xA6\x77\xB8\xCB"
    "\xA1\x47\xA4\x77\xB2\xC5\xA6\x58\xB2\x4D\xB3\xE6 installed-sha256= \xAA\xBA\xC0\xC9"
    "\xAE\xD7\xB7\x7C\xAB\x4F\xAF\x64\xA6\xD3\xA4\xA3\xAD\xAB\xB7\x73\xA4\x55\xB8\xFC\xA1\x41"
    "\xA8\xE4\xBE\x6C\xAA\xBA\xB7\x7C\xAD\xAB\xB7\x73\xA4\x55\xB8\xFC\xA1\x43";
constexpr std::string_view kLocalListUnknownN =
    "The list of installed versions %1 is empty or damaged (it does not begin with its AVWSEN "
    "line), so which files are installed is not known. Every file of the update list is taken "
    "as not installed: files that already match the list's installed-sha256= are kept without "
    "a download, the others are downloaded again.";

// 伺服器清單 isp0.dat 中「%1」這一行已損壞（第 3、4
// 欄必須是整數），已略過這一行，繼續嘗試其他伺服器。請重新安裝 isp0.dat，或洽詢遊戲客服。
constexpr std::string_view kServerLineSkippedT =
    "\xA6\xF8\xAA\x41\xBE\xB9\xB2\x4D\xB3\xE6 isp0.dat \xA4\xA4\xA1\x75%1\xA1\x76\xB3\x6F"
    "\xA4\x40\xA6\xE6\xA4\x77\xB7\x6C\xC3\x61\xA1\x5D\xB2\xC4 3\xA1\x42"
    "4 \xC4\xE6\xA5\xB2\xB6\xB7\xAC\x4F\xBE\xE3\xBC\xC6\xA1\x5E\xA1\x41\xA4\x77\xB2\xA4"
    "\xB9\x4C\xB3\x6F\xA4\x40\xA6\xE6\xA1\x41\xC4\x7E\xC4\xF2\xB9\xC1\xB8\xD5\xA8\xE4\xA5\x4C"
    "\xA6\xF8\xAA\x41\xBE\xB9\xA1\x43\xBD\xD0\xAD\xAB\xB7\x73\xA6\x77\xB8\xCB isp0.dat"
    "\xA1\x41\xA9\xCE\xAC\xA2\xB8\xDF\xB9\x43\xC0\xB8\xAB\xC8\xAA\x41\xA1\x43";
constexpr std::string_view kServerLineSkippedN =
    "The server list isp0.dat has a damaged line \"%1\" (fields 3 and 4 must be whole "
    "numbers): it is skipped and the other servers are tried. Please reinstall isp0.dat or "
    "ask the game's support.";

// 找不到或無法讀取伺服器清單 %1，因此無法連線到任何伺服器。請重新安裝遊戲（或將 isp0.dat
// 放回遊戲資料夾），然後重新啟動更新程式。
constexpr std::string_view kServerListMissingT =
    "\xA7\xE4\xA4\xA3\xA8\xEC\xA9\xCE\xB5\x4C\xAA\x6B\xC5\xAA\xA8\xFA\xA6\xF8\xAA\x41\xBE\xB9"
    "\xB2\x4D\xB3\xE6 %1\xA1\x41\xA6\x5D\xA6\xB9\xB5\x4C\xAA\x6B\xB3\x73\xBD\x75\xA8\xEC"
    "\xA5\xF4\xA6\xF3\xA6\xF8\xAA\x41\xBE\xB9\xA1\x43\xBD\xD0\xAD\xAB\xB7\x73\xA6\x77\xB8\xCB"
    "\xB9\x43\xC0\xB8\xA1\x5D\xA9\xCE\xB1\x4E isp0.dat \xA9\xF1\xA6\x5E\xB9\x43\xC0\xB8"
    "\xB8\xEA\xAE\xC6\xA7\xA8\xA1\x5E\xA1\x41\xB5\x4D\xAB\xE1\xAD\xAB\xB7\x73\xB1\xD2\xB0\xCA"
    "\xA7\xF3\xB7\x73\xB5\x7B\xA6\xA1\xA1\x43";
constexpr std::string_view kServerListMissingN =
    "The server list %1 is missing or cannot be read, so no server can be tried. Please "
    "reinstall the game (or put isp0.dat back in the game folder), then start the patcher "
    "again.";

// 連線中斷：沒有任何伺服器提供可用的更新清單。
// (%1, one line for each server tried)
// 請檢查網路連線後稍後再試，或選擇其他伺服器；若情況持續，請通知遊戲營運團隊。
constexpr std::string_view kNoUsableListT =
    "\xB3\x73\xBD\x75\xA4\xA4\xC2\x5F\xA1\x47\xA8\x53\xA6\xB3\xA5\xF4\xA6\xF3\xA6\xF8\xAA\x41"
    "\xBE\xB9\xB4\xA3\xA8\xD1\xA5\x69\xA5\xCE\xAA\xBA\xA7\xF3\xB7\x73\xB2\x4D\xB3\xE6\xA1\x43"
    "\n%1\n"
    "\xBD\xD0\xC0\xCB\xAC\x64\xBA\xF4\xB8\xF4\xB3\x73\xBD\x75\xAB\xE1\xB5\x79\xAB\xE1\xA6\x41"
    "\xB8\xD5\xA1\x41\xA9\xCE\xBF\xEF\xBE\xDC\xA8\xE4\xA5\x4C\xA6\xF8\xAA\x41\xBE\xB9\xA1\x46"
    "\xAD\x59\xB1\xA1\xAA\x70\xAB\xF9\xC4\xF2\xA1\x41\xBD\xD0\xB3\x71\xAA\xBE\xB9\x43\xC0\xB8"
    "\xC0\xE7\xB9\x42\xB9\xCE\xB6\xA4\xA1\x43";
constexpr std::string_view kNoUsableListN =
    "Disconnected: no server gave an update list that could be used.\n%1\nPlease check the "
    "network connection and try again later, or choose another server; if this goes on, tell "
    "the game's operator.";

// 伺服器回應 HTTP 狀態碼 %1
constexpr std::string_view kCauseHttpStatusT =
    "\xA6\xF8\xAA\x41\xBE\xB9\xA6\x5E\xC0\xB3 HTTP \xAA\xAC\xBA\x41\xBD\x58 %1";
constexpr std::string_view kCauseHttpStatusN = "the server answered with HTTP status %1";

// 伺服器上沒有 update3.dat
constexpr std::string_view kCauseNoServerListT =
    "\xA6\xF8\xAA\x41\xBE\xB9\xA4\x57\xA8\x53\xA6\xB3 update3.dat";
constexpr std::string_view kCauseNoServerListN = "no update3.dat on the server";

// 伺服器的回應不是 HTTP
constexpr std::string_view kCauseNotHttpT =
    "\xA6\xF8\xAA\x41\xBE\xB9\xAA\xBA\xA6\x5E\xC0\xB3\xA4\xA3\xAC\x4F HTTP";
constexpr std::string_view kCauseNotHttpN = "the server's reply is not HTTP";

// 不支援 https:// 位址，請改用 http://
constexpr std::string_view kCauseHttpsT =
    "\xA4\xA3\xA4\xE4\xB4\xA9 https:// \xA6\xEC\xA7\x7D\xA1\x41\xBD\xD0\xA7\xEF\xA5\xCE"
    " http://";
constexpr std::string_view kCauseHttpsN =
    "https:// addresses are not supported; please use http://";

// isp0.dat 中這一行已損壞，已略過
constexpr std::string_view kCauseLineSkippedT =
    "isp0.dat \xA4\xA4\xB3\x6F\xA4\x40\xA6\xE6\xA4\x77\xB7\x6C\xC3\x61\xA1\x41\xA4\x77"
    "\xB2\xA4\xB9\x4C";
constexpr std::string_view kCauseLineSkippedN = "its line in isp0.dat is damaged and was skipped";

// update3.dat 下載不完整（只收到 %1 位元組，應為 %2 位元組）
constexpr std::string_view kCauseListIncompleteT =
    "update3.dat \xA4\x55\xB8\xFC\xA4\xA3\xA7\xB9\xBE\xE3\xA1\x5D\xA5\x75\xA6\xAC\xA8\xEC"
    " %1 \xA6\xEC\xA4\xB8\xB2\xD5\xA1\x41\xC0\xB3\xAC\xB0 %2 \xA6\xEC\xA4\xB8\xB2\xD5\xA1\x5E";
constexpr std::string_view kCauseListIncompleteN =
    "update3.dat arrived incomplete (%1 of %2 bytes)";

// 無法連線：%1
constexpr std::string_view kCauseNoConnectionT = "\xB5\x4C\xAA\x6B\xB3\x73\xBD\x75\xA1\x47%1";
constexpr std::string_view kCauseNoConnectionN = "no connection: %1";

// 伺服器沒有及時回應
constexpr std::string_view kCauseTimedOutT =
    "\xA6\xF8\xAA\x41\xBE\xB9\xA8\x53\xA6\xB3\xA4\xCE\xAE\xC9\xA6\x5E\xC0\xB3";
constexpr std::string_view kCauseTimedOutN = "the server did not answer in time";

// 伺服器拒絕連線
constexpr std::string_view kCauseRefusedT =
    "\xA6\xF8\xAA\x41\xBE\xB9\xA9\xDA\xB5\xB4\xB3\x73\xBD\x75";
constexpr std::string_view kCauseRefusedN = "the server refused the connection";

// 伺服器關閉了連線
constexpr std::string_view kCauseClosedT =
    "\xA6\xF8\xAA\x41\xBE\xB9\xC3\xF6\xB3\xAC\xA4\x46\xB3\x73\xBD\x75";
constexpr std::string_view kCauseClosedN = "the server closed the connection";

// 無法查詢主機名稱
constexpr std::string_view kCauseHostUnknownT =
    "\xB5\x4C\xAA\x6B\xAC\x64\xB8\xDF\xA5\x44\xBE\xF7\xA6\x57\xBA\xD9";
constexpr std::string_view kCauseHostUnknownN = "the host name could not be looked up";

// 無法從這個網路連到伺服器
constexpr std::string_view kCauseUnreachableT =
    "\xB5\x4C\xAA\x6B\xB1\x71\xB3\x6F\xAD\xD3\xBA\xF4\xB8\xF4\xB3\x73\xA8\xEC\xA6\xF8\xAA\x41\xBE"
    "\xB9";
constexpr std::string_view kCauseUnreachableN = "the server cannot be reached from this network";

// 它的回應不像更新伺服器
constexpr std::string_view kCauseNotUpdateServerT =
    "\xA5\xA6\xAA\xBA\xA6\x5E\xC0\xB3\xA4\xA3\xB9\xB3\xA7\xF3\xB7\x73\xA6\xF8\xAA\x41\xBE\xB9";
constexpr std::string_view kCauseNotUpdateServerN = "it does not behave as an update server";

// 資料連線來自 %1，而不是伺服器的位址 %2，已拒絕
constexpr std::string_view kCauseDataFromOtherT =
    "\xB8\xEA\xAE\xC6\xB3\x73\xBD\x75\xA8\xD3\xA6\xDB "
    "%1\xA1\x41\xA6\xD3\xA4\xA3\xAC\x4F\xA6\xF8\xAA\x41\xBE\xB9\xAA\xBA\xA6\xEC\xA7\x7D "
    "%2\xA1\x41\xA4\x77\xA9\xDA\xB5\xB4";
constexpr std::string_view kCauseDataFromOtherN =
    "the data connection came from %1, not from the server's address %2, and was refused";

// %1：%2。請檢查網路連線與伺服器清單 isp0.dat，或稍後再試；若情況持續，請通知遊戲營運團隊。
constexpr std::string_view kServerFailedT =
    "%1\xA1\x47%"
    "2\xA1\x43\xBD\xD0\xC0\xCB\xAC\x64\xBA\xF4\xB8\xF4\xB3\x73\xBD\x75\xBB\x50\xA6\xF8\xAA\x41\xBE"
    "\xB9\xB2\x4D\xB3\xE6 "
    "isp0."
    "dat\xA1\x41\xA9\xCE\xB5\x79\xAB\xE1\xA6\x41\xB8\xD5\xA1\x46\xAD\x59\xB1\xA1\xAA\x70\xAB\xF9"
    "\xC4\xF2\xA1\x41\xBD\xD0\xB3\x71\xAA\xBE\xB9\x43\xC0\xB8\xC0\xE7\xB9\x42\xB9\xCE\xB6\xA4\xA1"
    "\x43";
constexpr std::string_view kServerFailedN =
    "%1: %2. Check the network connection and the server list isp0.dat, or try again later; if "
    "this goes on, tell the game's operator.";

// %1：%2
constexpr std::string_view kEntryNotAppliedLineT = "%1\xA1\x47%2";
constexpr std::string_view kEntryNotAppliedLineN = "%1: %2";

// 類型字母「%1」不是 E、O 或 C
constexpr std::string_view kReasonUnknownTypeT =
    "\xC3\xFE\xAB\xAC\xA6\x72\xA5\xC0\xA1\x75%1\xA1\x76\xA4\xA3\xAC\x4F E\xA1\x42O \xA9\xCE C";
constexpr std::string_view kReasonUnknownTypeN = "the type letter '%1' is not E, O or C";

// 這個項目指向遊戲資料夾以外的檔案，或 Windows 無法建立的檔名
constexpr std::string_view kReasonNameRefusedT =
    "\xB3\x6F\xAD\xD3\xB6\xB5\xA5\xD8\xAB\xFC\xA6\x56\xB9\x43\xC0\xB8\xB8\xEA\xAE\xC6\xA7\xA8"
    "\xA5\x48\xA5\x7E\xAA\xBA\xC0\xC9\xAE\xD7\xA1\x41\xA9\xCE Windows \xB5\x4C\xAA\x6B\xAB\xD8"
    "\xA5\xDF\xAA\xBA\xC0\xC9\xA6\x57";
constexpr std::string_view kReasonNameRefusedN =
    "the entry names a file outside the game folder or one Windows cannot make";

// 伺服器傳送的 %2 超過更新清單所列的 %1 位元組，傳輸已在該處停止。請通知伺服器的管理者
constexpr std::string_view kReasonSentPastSizeT =
    "\xA6\xF8\xAA\x41\xBE\xB9\xB6\xC7\xB0\x65\xAA\xBA %2 \xB6\x57\xB9\x4C\xA7\xF3\xB7\x73\xB2\x4D"
    "\xB3\xE6\xA9\xD2\xA6\x43\xAA\xBA %1 \xA6\xEC\xA4\xB8\xB2\xD5\xA1\x41\xB6\xC7\xBF\xE9\xA4\x77"
    "\xA6\x62\xB8\xD3\xB3\x42\xB0\xB1\xA4\xEE\xA1\x43\xBD\xD0\xB3\x71\xAA\xBE\xA6\xF8\xAA\x41"
    "\xBE\xB9\xAA\xBA\xBA\xDE\xB2\x7A\xAA\xCC";
constexpr std::string_view kReasonSentPastSizeN =
    "the server sent more than the %1 bytes the update list gives for %2; the "
    "transfer was stopped there. Tell the server's operator";

// 伺服器沒有傳送 %1
constexpr std::string_view kReasonNotDeliveredT =
    "\xA6\xF8\xAA\x41\xBE\xB9\xA8\x53\xA6\xB3\xB6\xC7\xB0\x65 %1";
constexpr std::string_view kReasonNotDeliveredN = "the server did not deliver %1";

// 伺服器沒有傳送 %1：%2
constexpr std::string_view kReasonNotDeliveredBecauseT =
    "\xA6\xF8\xAA\x41\xBE\xB9\xA8\x53\xA6\xB3\xB6\xC7\xB0\x65 %1\xA1\x47%2";
constexpr std::string_view kReasonNotDeliveredBecauseN = "the server did not deliver %1: %2";

// 伺服器宣告 %2 有 %1 位元組，卻傳送了 %3 位元組
constexpr std::string_view kReasonAnnouncedOtherT =
    "\xA6\xF8\xAA\x41\xBE\xB9\xAB\xC5\xA7\x69 %2 \xA6\xB3 %1 \xA6\xEC\xA4\xB8\xB2\xD5\xA1\x41"
    "\xAB\x6F\xB6\xC7\xB0\x65\xA4\x46 %3 \xA6\xEC\xA4\xB8\xB2\xD5";
constexpr std::string_view kReasonAnnouncedOtherN =
    "the server announced %1 bytes of %2 and sent %3";

// 伺服器傳送了 %1 位元組，但更新清單所列的大小是 %2 位元組
constexpr std::string_view kReasonSizeMismatchT =
    "\xA6\xF8\xAA\x41\xBE\xB9\xB6\xC7\xB0\x65\xA4\x46 %1 \xA6\xEC\xA4\xB8\xB2\xD5\xA1\x41\xA6\xFD"
    "\xA7\xF3\xB7\x73\xB2\x4D\xB3\xE6\xA9\xD2\xA6\x43\xAA\xBA\xA4\x6A\xA4\x70\xAC\x4F %2 \xA6\xEC"
    "\xA4\xB8\xB2\xD5";
constexpr std::string_view kReasonSizeMismatchN =
    "the server sent %1 bytes where the update list gives %2";

// 伺服器為 %1 傳送的內容與更新清單所列的不同（SHA-256 不符）
constexpr std::string_view kReasonDigestDiffersT =
    "\xA6\xF8\xAA\x41\xBE\xB9\xAC\xB0 %1 \xB6\xC7\xB0\x65\xAA\xBA\xA4\xBA\xAE\x65\xBB\x50\xA7\xF3"
    "\xB7\x73\xB2\x4D\xB3\xE6\xA9\xD2\xA6\x43\xAA\xBA\xA4\xA3\xA6\x50\xA1\x5DSHA-256 \xA4\xA3"
    "\xB2\xC5\xA1\x5E";
constexpr std::string_view kReasonDigestDiffersN =
    "the bytes the server sent for %1 are not the ones the update list names (their "
    "SHA-256 differs)";

// 無法寫入 %1
constexpr std::string_view kReasonNotWrittenT = "\xB5\x4C\xAA\x6B\xBC\x67\xA4\x4A %1";
constexpr std::string_view kReasonNotWrittenN = "%1 could not be written";

// 無法寫入 %1，可能有其他程式正在使用它
constexpr std::string_view kReasonInUseT =
    "\xB5\x4C\xAA\x6B\xBC\x67\xA4\x4A %1\xA1\x41\xA5\x69\xAF\xE0\xA6\xB3\xA8\xE4\xA5\x4C\xB5\x7B"
    "\xA6\xA1\xA5\xBF\xA6\x62\xA8\xCF\xA5\xCE\xA5\xA6";
constexpr std::string_view kReasonInUseN =
    "%1 could not be written; another program may be using it";

// 封裝檔中有檔案無法寫入
constexpr std::string_view kReasonMemberNotWrittenT =
    "\xAB\xCA\xB8\xCB\xC0\xC9\xA4\xA4\xA6\xB3\xC0\xC9\xAE\xD7\xB5\x4C\xAA\x6B\xBC\x67\xA4\x4A";
constexpr std::string_view kReasonMemberNotWrittenN = "a file of the package could not be written";

// 封裝檔中有檔案無法寫入，可能有其他程式正在使用它
constexpr std::string_view kReasonMemberInUseT =
    "\xAB\xCA\xB8\xCB\xC0\xC9\xA4\xA4\xA6\xB3\xC0\xC9\xAE\xD7\xB5\x4C\xAA\x6B\xBC\x67\xA4\x4A"
    "\xA1\x41\xA5\x69\xAF\xE0\xA6\xB3\xA8\xE4\xA5\x4C\xB5\x7B\xA6\xA1\xA5\xBF\xA6\x62\xA8\xCF"
    "\xA5\xCE\xA5\xA6";
constexpr std::string_view kReasonMemberInUseN =
    "a file of the package could not be written; another program may be using it";

// 下載的 %1 已損壞（不是有效的 gzip 資料）
constexpr std::string_view kReasonDownloadDamagedT =
    "\xA4\x55\xB8\xFC\xAA\xBA %1 \xA4\x77\xB7\x6C\xC3\x61\xA1\x5D\xA4\xA3\xAC\x4F\xA6\xB3\xAE\xC4"
    "\xAA\xBA gzip \xB8\xEA\xAE\xC6\xA1\x5E";
constexpr std::string_view kReasonDownloadDamagedN =
    "the download %1 is damaged (not valid gzip data)";

// 檔案 %1 解壓縮後超過更新清單所列的 %2
// 位元組（installed-size=）：下載的不是發布的檔案。請通知伺服器的管理者
constexpr std::string_view kReasonPastInstalledSizeT =
    "\xC0\xC9\xAE\xD7 %1 \xB8\xD1\xC0\xA3\xC1\x59\xAB\xE1\xB6\x57\xB9\x4C\xA7\xF3\xB7\x73\xB2\x4D"
    "\xB3\xE6\xA9\xD2\xA6\x43\xAA\xBA %2 \xA6\xEC\xA4\xB8\xB2\xD5\xA1\x5Dinstalled-size=\xA1\x5E"
    "\xA1\x47\xA4\x55\xB8\xFC\xAA\xBA\xA4\xA3\xAC\x4F\xB5\x6F\xA5\xAC\xAA\xBA\xC0\xC9\xAE\xD7"
    "\xA1\x43\xBD\xD0\xB3\x71\xAA\xBE\xA6\xF8\xAA\x41\xBE\xB9\xAA\xBA\xBA\xDE\xB2\x7A\xAA\xCC";
constexpr std::string_view kReasonPastInstalledSizeN =
    "The file %1 decodes to more than the %2 bytes the update list gives for it "
    "(installed-size=): the download is not the published file. Tell the server's "
    "operator";

// 檔案 %1 解壓縮後超過 %2 MiB，這是 FtpConfig.ini 中 [LIMITS] MAXFILEMB
// 設定的上限；若要安裝這個檔案，請在那裡提高上限
constexpr std::string_view kReasonPastMaxFileT =
    "\xC0\xC9\xAE\xD7 %1 \xB8\xD1\xC0\xA3\xC1\x59\xAB\xE1\xB6\x57\xB9\x4C %2 MiB\xA1\x41\xB3\x6F"
    "\xAC\x4F FtpConfig.ini \xA4\xA4 [LIMITS] MAXFILEMB \xB3\x5D\xA9\x77\xAA\xBA\xA4\x57\xAD\xAD"
    "\xA1\x46\xAD\x59\xAD\x6E\xA6\x77\xB8\xCB\xB3\x6F\xAD\xD3\xC0\xC9\xAE\xD7\xA1\x41\xBD\xD0"
    "\xA6\x62\xA8\xBA\xB8\xCC\xB4\xA3\xB0\xAA\xA4\x57\xAD\xAD";
constexpr std::string_view kReasonPastMaxFileN =
    "The file %1 is larger than %2 MiB when decoded, the limit that [LIMITS] "
    "MAXFILEMB in FtpConfig.ini sets; raise it there to install the file";

// 無法開啟封裝檔：%1
constexpr std::string_view kReasonPackageCantOpenT =
    "\xB5\x4C\xAA\x6B\xB6\x7D\xB1\xD2\xAB\xCA\xB8\xCB\xC0\xC9\xA1\x47%1";
constexpr std::string_view kReasonPackageCantOpenN = "Can't open package: %1";

// 無法讀取封裝檔：%1
constexpr std::string_view kReasonPackageCantReadT =
    "\xB5\x4C\xAA\x6B\xC5\xAA\xA8\xFA\xAB\xCA\xB8\xCB\xC0\xC9\xA1\x47%1";
constexpr std::string_view kReasonPackageCantReadN = "Can't read package: %1";

// 封裝檔已損壞（比它 %1 位元組的目錄還短）
constexpr std::string_view kReasonPackageShortT =
    "\xAB\xCA\xB8\xCB\xC0\xC9\xA4\x77\xB7\x6C\xC3\x61\xA1\x5D\xA4\xF1\xA5\xA6 %1 \xA6\xEC\xA4\xB8"
    "\xB2\xD5\xAA\xBA\xA5\xD8\xBF\xFD\xC1\xD9\xB5\x75\xA1\x5E";
constexpr std::string_view kReasonPackageShortN =
    "Broken package (shorter than its %1-byte directory)";

// 封裝檔已損壞（比它 %1 位元組的目錄還短）：%2
constexpr std::string_view kReasonPackageShortFileT =
    "\xAB\xCA\xB8\xCB\xC0\xC9\xA4\x77\xB7\x6C\xC3\x61\xA1\x5D\xA4\xF1\xA5\xA6 %1 \xA6\xEC\xA4\xB8"
    "\xB2\xD5\xAA\xBA\xA5\xD8\xBF\xFD\xC1\xD9\xB5\x75\xA1\x5E\xA1\x47%2";
constexpr std::string_view kReasonPackageShortFileN =
    "Broken package (shorter than its %1-byte directory): %2";

// 無法讀取封裝檔的目錄：%1
constexpr std::string_view kReasonPackageDirectoryUnreadT =
    "\xB5\x4C\xAA\x6B\xC5\xAA\xA8\xFA\xAB\xCA\xB8\xCB\xC0\xC9\xAA\xBA\xA5\xD8\xBF\xFD\xA1\x47"
    "%1";
constexpr std::string_view kReasonPackageDirectoryUnreadN = "Can't read package directory: %1";

// 範圍檢查錯誤：封裝檔列出 %1 個檔案，最多只能有 %2 個
constexpr std::string_view kReasonPackageTooManyMembersT =
    "\xBD\x64\xB3\xF2\xC0\xCB\xAC\x64\xBF\xF9\xBB\x7E\xA1\x47\xAB\xCA\xB8\xCB\xC0\xC9\xA6\x43"
    "\xA5\x58 %1 \xAD\xD3\xC0\xC9\xAE\xD7\xA1\x41\xB3\xCC\xA6\x68\xA5\x75\xAF\xE0\xA6\xB3 %2 "
    "\xAD\xD3";
constexpr std::string_view kReasonPackageTooManyMembersN =
    "Range check error: the package lists %1 members, at most %2 fit";

// 封裝檔已損壞（其中的檔案合計超過 %1 位元組）
constexpr std::string_view kReasonPackageMembersPastLimitT =
    "\xAB\xCA\xB8\xCB\xC0\xC9\xA4\x77\xB7\x6C\xC3\x61\xA1\x5D\xA8\xE4\xA4\xA4\xAA\xBA\xC0\xC9"
    "\xAE\xD7\xA6\x58\xAD\x70\xB6\x57\xB9\x4C %1 \xA6\xEC\xA4\xB8\xB2\xD5\xA1\x5E";

constexpr std::string_view kReasonPackageMembersPastLimitN =
    "Broken package (its members come to more than %1 bytes together)";

// Texts in one form.
constexpr std::string_view kPleaseWait = "please wait...";
// 請關閉遊戲程式(PlayGate.exe)執行檔 -- Big5 in every language, never converted.
constexpr std::string_view kCloseGameLauncher =
    "\xBD\xD0\xC3\xF6\xB3\xAC\xB9\x43\xC0\xB8\xB5\x7B\xA6\xA1(PlayGate.exe)"
    "\xB0\xF5\xA6\xE6\xC0\xC9";
constexpr std::string_view kZeroPercent = "0%";
constexpr std::string_view kServerDialogTitle = "Orvane Online Update";
constexpr std::string_view kAgreementBackgroundError = "CoolForm1.Picture.LoadFromFile Error";
constexpr std::string_view kAgreementDisagreeError =
    "image3.Picture.LoadFromFile(apps3 FTP\\FTP_cool_h_D_001b.bmp error";

std::string Join(std::string_view a, std::string_view b) {
    std::string s(a);
    s.append(b);
    return s;
}

std::string Join(std::string_view a, std::int64_t number, std::string_view b) {
    std::string s(a);
    s.append(std::to_string(number));
    s.append(b);
    return s;
}

// The stored traditional and English forms, numbers inserted.
struct Forms {
    std::string traditional;
    std::string english;
    // The connecting text: the simplified form is made from the traditional one without the
    // number.
    std::string simplifiedSource;
};

Forms ThreeForms(MessageId id, std::int64_t number) {
    switch (id) {
        case MessageId::Connecting:
            return {Join(kConnectingT, number, kConnectingDots), std::string(kConnectingN),
                    Join(kConnectingT, kConnectingDots)};
        case MessageId::Disconnected:
            return {std::string(kDisconnectedT), std::string(kDisconnectedN), {}};
        case MessageId::FailedToInitialize:
            return {std::string(kFailedToInitializeT), std::string(kFailedToInitializeN), {}};
        case MessageId::FilesRemaining:
            return {Join(kRemainingBeforeT, number, kRemainingAfterT),
                    Join({}, number, number == 1 ? kRemainingOneN : kRemainingManyN),
                    {}};
        case MessageId::NothingToUpdate:
            return {std::string(kNothingToUpdateT), std::string(kNothingToUpdateN), {}};
        case MessageId::FilesUpdated:
            return {std::string(kFilesUpdatedT), std::string(kFilesUpdatedN), {}};
        case MessageId::FileInUse:
            return {std::string(kFileInUseT), std::string(kFileInUseN), {}};
        case MessageId::WebBusy:
            return {std::string(kWebBusyT), std::string(kWebBusyN), {}};
        case MessageId::ForceUpdateQuestion:
            return {std::string(kForceUpdateQuestionT), std::string(kForceUpdateQuestionN), {}};
        case MessageId::ExitQuestion:
            return {std::string(kExitQuestionT), std::string(kExitQuestionN), {}};
        case MessageId::OtherServer:
            return {std::string(kOtherServerT), std::string(kOtherServerN), {}};
        case MessageId::NoServerSelected:
            return {std::string(kNoServerSelectedT), std::string(kNoServerSelectedN), {}};
        case MessageId::ServerLineDamaged:
            return {std::string(kServerLineDamagedT), std::string(kServerLineDamagedN), {}};
        case MessageId::ServerListEmpty:
            return {std::string(kServerListEmptyT), std::string(kServerListEmptyN), {}};
        case MessageId::MalformedTrustKey:
            return {std::string(kMalformedTrustKeyT), std::string(kMalformedTrustKeyN), {}};
        case MessageId::ListRefused:
            return {std::string(kListRefusedT), std::string(kListRefusedN), {}};
        case MessageId::RefusedNoSignature:
            return {std::string(kRefusedNoSignatureT), std::string(kRefusedNoSignatureN), {}};
        case MessageId::RefusedBadSignatureFile:
            return {
                std::string(kRefusedBadSignatureFileT), std::string(kRefusedBadSignatureFileN), {}};
        case MessageId::RefusedBadSignature:
            return {std::string(kRefusedBadSignatureT), std::string(kRefusedBadSignatureN), {}};
        case MessageId::RefusedBadHeader:
            return {std::string(kRefusedBadHeaderT), std::string(kRefusedBadHeaderN), {}};
        case MessageId::RefusedMissingDigest:
            return {std::string(kRefusedMissingDigestT), std::string(kRefusedMissingDigestN), {}};
        case MessageId::RefusedRollback:
            return {std::string(kRefusedRollbackT), std::string(kRefusedRollbackN), {}};
        case MessageId::RefusedExpired:
            return {std::string(kRefusedExpiredT), std::string(kRefusedExpiredN), {}};
        case MessageId::ListUnreadable:
            return {std::string(kListUnreadableT), std::string(kListUnreadableN), {}};
        case MessageId::ListNotPlaced:
            return {std::string(kListNotPlacedT), std::string(kListNotPlacedN), {}};
        case MessageId::ListIncomplete:
            return {std::string(kListIncompleteT), std::string(kListIncompleteN), {}};
        case MessageId::NoFtpConnection:
            return {std::string(kNoFtpConnectionT), std::string(kNoFtpConnectionN), {}};
        case MessageId::LocalListNotSaved:
            return {std::string(kLocalListNotSavedT), std::string(kLocalListNotSavedN), {}};
        case MessageId::EntryLineMissing:
            return {std::string(kEntryLineMissingT), std::string(kEntryLineMissingN), {}};
        case MessageId::EntryLineMissingNoLines:
            return {
                std::string(kEntryLineMissingNoLinesT), std::string(kEntryLineMissingNoLinesN), {}};
        case MessageId::EntrySizeNotNumber:
            return {std::string(kEntrySizeNotNumberT), std::string(kEntrySizeNotNumberN), {}};
        case MessageId::EntryLineNotNumber:
            return {std::string(kEntryLineNotNumberT), std::string(kEntryLineNotNumberN), {}};
        case MessageId::SerialNotRecorded:
            return {std::string(kSerialNotRecordedT), std::string(kSerialNotRecordedN), {}};
        case MessageId::SecretTrustKey:
            return {std::string(kSecretTrustKeyT), std::string(kSecretTrustKeyN), {}};
        case MessageId::SerialUnreadable:
            return {std::string(kSerialUnreadableT), std::string(kSerialUnreadableN), {}};
        case MessageId::SerialDamaged:
            return {std::string(kSerialDamagedT), std::string(kSerialDamagedN), {}};
        case MessageId::FilesNotUpdated:
            return {std::string(kFilesNotUpdatedT), std::string(kFilesNotUpdatedN), {}};
        case MessageId::EntriesNotApplied:
            return {std::string(kEntriesNotAppliedT), std::string(kEntriesNotAppliedN), {}};
        case MessageId::EntriesNotAppliedMore:
            return {std::string(kEntriesNotAppliedMoreT), std::string(kEntriesNotAppliedMoreN), {}};
        case MessageId::LocalListUnknown:
            return {std::string(kLocalListUnknownT), std::string(kLocalListUnknownN), {}};
        case MessageId::ServerLineSkipped:
            return {std::string(kServerLineSkippedT), std::string(kServerLineSkippedN), {}};
        case MessageId::ServerListMissing:
            return {std::string(kServerListMissingT), std::string(kServerListMissingN), {}};
        case MessageId::NoUsableList:
            return {std::string(kNoUsableListT), std::string(kNoUsableListN), {}};
        case MessageId::CauseHttpStatus:
            return {std::string(kCauseHttpStatusT), std::string(kCauseHttpStatusN), {}};
        case MessageId::CauseNoServerList:
            return {std::string(kCauseNoServerListT), std::string(kCauseNoServerListN), {}};
        case MessageId::CauseNotHttp:
            return {std::string(kCauseNotHttpT), std::string(kCauseNotHttpN), {}};
        case MessageId::CauseHttps:
            return {std::string(kCauseHttpsT), std::string(kCauseHttpsN), {}};
        case MessageId::CauseLineSkipped:
            return {std::string(kCauseLineSkippedT), std::string(kCauseLineSkippedN), {}};
        case MessageId::CauseListIncomplete:
            return {std::string(kCauseListIncompleteT), std::string(kCauseListIncompleteN), {}};
        case MessageId::CauseNoConnection:
            return {std::string(kCauseNoConnectionT), std::string(kCauseNoConnectionN), {}};
        case MessageId::LauncherRefused:
            return {std::string(kLauncherRefusedT), std::string(kLauncherRefusedN), {}};
        case MessageId::CauseTimedOut:
            return {std::string(kCauseTimedOutT), std::string(kCauseTimedOutN), {}};
        case MessageId::CauseRefused:
            return {std::string(kCauseRefusedT), std::string(kCauseRefusedN), {}};
        case MessageId::CauseClosed:
            return {std::string(kCauseClosedT), std::string(kCauseClosedN), {}};
        case MessageId::CauseHostUnknown:
            return {std::string(kCauseHostUnknownT), std::string(kCauseHostUnknownN), {}};
        case MessageId::CauseUnreachable:
            return {std::string(kCauseUnreachableT), std::string(kCauseUnreachableN), {}};
        case MessageId::CauseNotUpdateServer:
            return {std::string(kCauseNotUpdateServerT), std::string(kCauseNotUpdateServerN), {}};
        case MessageId::CauseDataFromOther:
            return {std::string(kCauseDataFromOtherT), std::string(kCauseDataFromOtherN), {}};
        case MessageId::ServerFailed:
            return {std::string(kServerFailedT), std::string(kServerFailedN), {}};
        case MessageId::FileRemoved:
            return {std::string(kFileRemovedT), std::string(kFileRemovedN), {}};
        case MessageId::FileNotRemoved:
            return {std::string(kFileNotRemovedT), std::string(kFileNotRemovedN), {}};
        case MessageId::EntryNotAppliedLine:
            return {std::string(kEntryNotAppliedLineT), std::string(kEntryNotAppliedLineN), {}};
        case MessageId::ReasonUnknownType:
            return {std::string(kReasonUnknownTypeT), std::string(kReasonUnknownTypeN), {}};
        case MessageId::ReasonNameRefused:
            return {std::string(kReasonNameRefusedT), std::string(kReasonNameRefusedN), {}};
        case MessageId::ReasonSentPastSize:
            return {std::string(kReasonSentPastSizeT), std::string(kReasonSentPastSizeN), {}};
        case MessageId::ReasonNotDelivered:
            return {std::string(kReasonNotDeliveredT), std::string(kReasonNotDeliveredN), {}};
        case MessageId::ReasonNotDeliveredBecause:
            return {std::string(kReasonNotDeliveredBecauseT),
                    std::string(kReasonNotDeliveredBecauseN),
                    {}};
        case MessageId::ReasonAnnouncedOther:
            return {std::string(kReasonAnnouncedOtherT), std::string(kReasonAnnouncedOtherN), {}};
        case MessageId::ReasonSizeMismatch:
            return {std::string(kReasonSizeMismatchT), std::string(kReasonSizeMismatchN), {}};
        case MessageId::ReasonDigestDiffers:
            return {std::string(kReasonDigestDiffersT), std::string(kReasonDigestDiffersN), {}};
        case MessageId::ReasonNotWritten:
            return {std::string(kReasonNotWrittenT), std::string(kReasonNotWrittenN), {}};
        case MessageId::ReasonInUse:
            return {std::string(kReasonInUseT), std::string(kReasonInUseN), {}};
        case MessageId::ReasonMemberNotWritten:
            return {
                std::string(kReasonMemberNotWrittenT), std::string(kReasonMemberNotWrittenN), {}};
        case MessageId::ReasonMemberInUse:
            return {std::string(kReasonMemberInUseT), std::string(kReasonMemberInUseN), {}};
        case MessageId::ReasonDownloadDamaged:
            return {std::string(kReasonDownloadDamagedT), std::string(kReasonDownloadDamagedN), {}};
        case MessageId::ReasonPastInstalledSize:
            return {
                std::string(kReasonPastInstalledSizeT), std::string(kReasonPastInstalledSizeN), {}};
        case MessageId::ReasonPastMaxFile:
            return {std::string(kReasonPastMaxFileT), std::string(kReasonPastMaxFileN), {}};
        case MessageId::ReasonPackageCantOpen:
            return {std::string(kReasonPackageCantOpenT), std::string(kReasonPackageCantOpenN), {}};
        case MessageId::ReasonPackageCantRead:
            return {std::string(kReasonPackageCantReadT), std::string(kReasonPackageCantReadN), {}};
        case MessageId::ReasonPackageShort:
            return {std::string(kReasonPackageShortT), std::string(kReasonPackageShortN), {}};
        case MessageId::ReasonPackageShortFile:
            return {
                std::string(kReasonPackageShortFileT), std::string(kReasonPackageShortFileN), {}};
        case MessageId::ReasonPackageDirectoryUnread:
            return {std::string(kReasonPackageDirectoryUnreadT),
                    std::string(kReasonPackageDirectoryUnreadN),
                    {}};
        case MessageId::ReasonPackageTooManyMembers:
            return {std::string(kReasonPackageTooManyMembersT),
                    std::string(kReasonPackageTooManyMembersN),
                    {}};
        case MessageId::ReasonPackageMembersPastLimit:
            return {std::string(kReasonPackageMembersPastLimitT),
                    std::string(kReasonPackageMembersPastLimitN),
                    {}};
        default:
            return {};
    }
}

// The texts in one form with the letter of their encoding.
std::optional<LocalText> SingleForm(MessageId id) {
    switch (id) {
        case MessageId::PleaseWait:
            return LocalText{std::string(kPleaseWait), kEnglish};
        case MessageId::CloseGameLauncher:
            return LocalText{std::string(kCloseGameLauncher), kTraditional};
        case MessageId::ZeroPercent:
            return LocalText{std::string(kZeroPercent), kEnglish};
        case MessageId::ServerDialogTitle:
            return LocalText{std::string(kServerDialogTitle), kEnglish};
        case MessageId::AgreementBackgroundError:
            return LocalText{std::string(kAgreementBackgroundError), kEnglish};
        case MessageId::AgreementDisagreeError:
            return LocalText{std::string(kAgreementDisagreeError), kEnglish};
        default:
            return std::nullopt;
    }
}

}  // namespace

bool IsSingleFormText(MessageId id) {
    return SingleForm(id).has_value();
}

std::optional<LocalText> ChooseText(MessageId id, char langCode, std::int64_t number) {
    if (std::optional<LocalText> single = SingleForm(id))
        return single;
    if (!IsLangCode(langCode))
        return std::nullopt;
    Forms forms = ThreeForms(id, number);
    switch (langCode) {
        case kTraditional:
            return LocalText{std::move(forms.traditional), kTraditional};
        case kSimplified: {
            // Converted after the number is in, so the digits pass through as they are.
            const std::string& source =
                forms.simplifiedSource.empty() ? forms.traditional : forms.simplifiedSource;
            return LocalText{Big5ToGB(source), kSimplified};
        }
        default:
            return LocalText{std::move(forms.english), kEnglish};
    }
}

namespace {

// `form` with every %1 to %9 replaced by its argument (nothing for one not given); other
// bytes, a lone % among them, are copied. Big5 and GB2312 bytes never include '%' or a digit,
// so a place is never the half of a character.
std::string PutArguments(std::string_view form, std::initializer_list<std::string_view> args) {
    std::string text;
    text.reserve(form.size());
    for (std::size_t i = 0; i < form.size(); ++i) {
        const char c = form[i];
        if (c == '%' && i + 1 < form.size() && form[i + 1] >= '1' && form[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(form[i + 1] - '1');
            if (n < args.size()) {
                text.append(*(args.begin() + n));
            }
            ++i;
            continue;
        }
        text.push_back(c);
    }
    return text;
}

}  // namespace

LocalText FormatText(MessageId id, char langCode, std::initializer_list<std::string_view> args) {
    LocalText text = GetText(id, IsLangCode(langCode) ? langCode : kEnglish);
    text.bytes = PutArguments(text.bytes, args);
    return text;
}

LocalText GetText(MessageId id, char langCode, std::int64_t number) {
    if (std::optional<LocalText> text = ChooseText(id, langCode, number))
        return std::move(*text);
    return LocalText{std::string(), '\0'};
}

}  // namespace orvane::text
