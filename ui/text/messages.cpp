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

// Texts in one form.
constexpr std::string_view kPleaseWait = "please wait...";
// 請關閉遊戲程式(PlayGate.exe)執行檔 -- Big5 in every language, never converted.
constexpr std::string_view kCloseGameLauncher =
    "\xBD\xD0\xC3\xF6\xB3\xAC\xB9\x43\xC0\xB8\xB5\x7B\xA6\xA1(PlayGate.exe)"
    "\xB0\xF5\xA6\xE6\xC0\xC9";
constexpr std::string_view kZeroPercent = "0%";
constexpr std::string_view kConnectedServer = "Connected Server";  // then the position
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
        default:
            return {};
    }
}

// The texts in one form with the letter of their encoding.
std::optional<LocalText> SingleForm(MessageId id, std::int64_t number) {
    switch (id) {
        case MessageId::PleaseWait:
            return LocalText{std::string(kPleaseWait), kEnglish};
        case MessageId::CloseGameLauncher:
            return LocalText{std::string(kCloseGameLauncher), kTraditional};
        case MessageId::ZeroPercent:
            return LocalText{std::string(kZeroPercent), kEnglish};
        case MessageId::ConnectedServer:
            return LocalText{Join(kConnectedServer, number, {}), kEnglish};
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
    return SingleForm(id, 0).has_value();
}

std::optional<LocalText> ChooseText(MessageId id, char langCode, std::int64_t number) {
    if (std::optional<LocalText> single = SingleForm(id, number))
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

LocalText GetText(MessageId id, char langCode, std::int64_t number) {
    if (std::optional<LocalText> text = ChooseText(id, langCode, number))
        return std::move(*text);
    return LocalText{std::string(), '\0'};
}

}  // namespace orvane::text
