#pragma once

// The optional settings file FtpConfig.ini beside the executable.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/codepage.h"

namespace orvane::update {

// The settings file's name, relative to AppDir.
inline constexpr std::string_view kFtpConfigName = "FtpConfig.ini";

// Defaults of the settings that have one.
inline constexpr std::string_view kDefaultFtpPassword = "-";
inline constexpr std::uint8_t kDefaultAgreementKey = 0x5A;
inline constexpr std::string_view kDefaultHomePage = "http://www.orvane.com/";

// Only this much of the file is read; a settings file is a few hundred bytes. Lines have no
// length limit below it, as the Windows reader has none.
inline constexpr std::size_t kMaxFtpConfigBytes = 1 << 20;

// [FILES] CODEPAGE: the code page of names in lists and packages (see platform/codepage.h).
inline constexpr int kDefaultNameCodePage = platform::kDefaultNameCodePage;
// [LIMITS] MAXFILEMB: the largest file, in MiB, that is decoded in memory; the biggest game
// files are some hundred MiB. Values from 1 to kMaxMaxFileMB are taken.
inline constexpr std::uint32_t kDefaultMaxFileMB = 1024;
inline constexpr std::uint32_t kMaxMaxFileMB = 1u << 20;
// [LIMITS] LISTMB: the largest update list, in MiB, that a check takes; a list of a million
// files with its digests is some hundred MiB. Values from 1 to kMaxMaxFileMB are taken.
inline constexpr std::uint32_t kDefaultMaxListMB = 64;
// [LIMITS] MINRATE and RATETIME: a transfer that brings fewer than MINRATE bytes a second over
// RATETIME seconds on end is given up; MINRATE=0 never gives up. 128 bytes a second is far
// below a dial-up line shared by every fetch at once, so only a server that trickles meets it.
inline constexpr std::uint32_t kDefaultMinRate = 128;
inline constexpr std::uint32_t kMaxMinRate = 1u << 30;
inline constexpr std::uint32_t kDefaultRateTimeSeconds = 60;
inline constexpr std::uint32_t kMaxRateTimeSeconds = 24 * 3600;
// [HTTP] PARALLEL: how many entries' files an update run over HTTP fetches at once, the one
// being applied included; 1 fetches one at a time. Values from 1 to kMaxHttpParallel.
inline constexpr std::uint32_t kDefaultHttpParallel = 32;
inline constexpr std::uint32_t kMaxHttpParallel = 64;
// [FTP] PARALLEL: how many FTP sessions an update run fetches its files over at once, the one
// of the entry being applied included; 1 is the one session of the check, one file at a time.
// Values from 1 to kMaxFtpParallel; a server that takes fewer sessions keeps the run at those.
inline constexpr std::uint32_t kDefaultFtpParallel = 8;
inline constexpr std::uint32_t kMaxFtpParallel = 32;
// [HTTP] MEMORY: the most disk, in MiB, that the files fetched ahead of the entry being
// applied may take together, running or waiting for their turn (the key keeps its old name).
// Chosen by measurement over a 50 ms link (bench/README.md).
inline constexpr std::uint32_t kDefaultHttpMemoryMB = 256;

// The settings. The first three are the file's historic keys and are empty when missing;
// their users apply their own defaults (the built-in home page, "playgate.exe sss").
struct RFtpConfigType {
    std::string Home;     // [HOMEPAGE] HOME: the home-page button's address
    std::string Account;  // [HOMEPAGE] ACCOUNT: the account-page button's address
    std::string ExeFile;  // [EXECUTE] EXEFILE: the game launcher's command line, from AppDir
    // [FTP] PASSWORD: the password given to the further FTP servers tried after one that
    // lacked the update list.
    std::string FtpPassword{kDefaultFtpPassword};
    // [AGREEMENT] KEY: the byte every byte of data\agree.dat is XORed with; decimal 0-255 or
    // 0x followed by hex digits. Any other value keeps the default.
    std::uint8_t AgreementKey = kDefaultAgreementKey;
    // [HOMEPAGE] DEFAULT: the home page used when HOME is empty.
    std::string DefaultHomePage{kDefaultHomePage};
    // [HOMEPAGE] BROWSER: a program to open web pages with instead of the one the system has
    // registered for HTML files; empty for that one.
    std::string Browser;
    // [FILES] CODEPAGE: 950 (Big5), 936 (GBK) or 1252 (Western); any other value keeps 950.
    int CodePage = kDefaultNameCodePage;
    // [LIMITS] MAXFILEMB: the bound of the memory form of gunzip, in MiB (decimal, 1 to
    // kMaxMaxFileMB); any other value keeps the default.
    std::uint32_t MaxFileMB = kDefaultMaxFileMB;
    // [LIMITS] LISTMB: the bound of update3.dat in a check, in MiB (1 to kMaxMaxFileMB).
    std::uint32_t MaxListMB = kDefaultMaxListMB;
    // [LIMITS] MINRATE in bytes a second (0 to kMaxMinRate) and RATETIME in seconds (1 to
    // kMaxRateTimeSeconds): the slowest transfer that is kept up; other values keep the defaults.
    std::uint32_t MinRate = kDefaultMinRate;
    std::uint32_t RateTimeSeconds = kDefaultRateTimeSeconds;
    // [TRUST] KEY: the Ed25519 public key (64 hex digits or base64) the update list must be
    // signed with, as written; empty for lists that are not checked. The shell reads it
    // (update/signature.h) and refuses to update when it is no key.
    std::string TrustKey;
    // [HTTP] PARALLEL (decimal, 1 to kMaxHttpParallel); any other value keeps the default.
    std::uint32_t HttpParallel = kDefaultHttpParallel;
    // [FTP] PARALLEL (decimal, 1 to kMaxFtpParallel); any other value keeps the default.
    std::uint32_t FtpParallel = kDefaultFtpParallel;
    // [HTTP] MEMORY, disk in MiB (decimal, 1 to kMaxMaxFileMB); any other value keeps the default.
    std::uint32_t HttpMemoryMB = kDefaultHttpMemoryMB;

    // MaxFileMB in bytes.
    std::uint64_t MaxFileBytes() const { return std::uint64_t{MaxFileMB} << 20; }
    // MinRate over RateTimeSeconds, as the clients take it.
    std::chrono::milliseconds RateWindow() const {
        return std::chrono::milliseconds(std::uint64_t{RateTimeSeconds} * 1000);
    }
    // MaxListMB in bytes.
    std::uint64_t MaxListBytes() const { return std::uint64_t{MaxListMB} << 20; }
};

// How a setting's value is read. Whatever a value is not taken as leaves the default.
enum class FtpSettingKind {
    Text,          // the value as written, empty included
    NonEmptyText,  // the value as written unless empty
    Decimal,       // digits only, from `low` to `high`
    AgreementKey,  // as ParseAgreementKey takes it
    CodePage,      // a decimal code page that platform::IsSupportedCodePage accepts
};

// One setting of the file: where it is, how it is read and the field it fills. Its default is
// the field's in a default RFtpConfigType.
struct FtpSetting {
    std::string_view section;
    std::string_view key;
    FtpSettingKind kind;
    std::variant<std::string RFtpConfigType::*, std::uint32_t RFtpConfigType::*,
                 std::uint8_t RFtpConfigType::*, int RFtpConfigType::*>
        field;
    std::uint32_t low = 0;  // Decimal only
    std::uint32_t high = 0;
};

// Every setting the file has, in the order the documentation lists them.
std::span<const FtpSetting> FtpSettings();

// The value `setting` has in `config`, written as the file would write it (the agreement key
// as 0x and two hex digits).
std::string FtpSettingValue(const RFtpConfigType& config, const FtpSetting& setting);

// Reads the settings from the file at `path` (AppDir + kFtpConfigName; a program path as
// platform::NativePath takes it). A missing or unreadable file, section or key leaves the
// default; nothing is reported.
RFtpConfigType ReadFtpConfig(const std::string& path);

// The settings in `text`, the content of a settings file, read as Windows reads them:
// section and key names match without regard to ASCII case; values lose surrounding blanks
// and one pair of surrounding quotes, and keep everything else (a ';' after a value is part
// of it); lines of any length are read whole; the first occurrence of a key counts. Lines
// with NUL bytes are ignored.
RFtpConfigType ParseFtpConfig(std::string_view text);

// The agreement key written as `text` (decimal 0-255, or 0x/0X and one or two hex digits
// worth at most 0xFF), or `fallback` when the text is no such number.
std::uint8_t ParseAgreementKey(std::string_view text, std::uint8_t fallback);

}  // namespace orvane::update
