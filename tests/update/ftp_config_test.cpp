/*
 * Checks how INI text turns into the settings of RFtpConfigType, both for good input and for input
 * that is missing, malformed or out of range. The tests that concern the file itself write one
 * into a temporary directory and call ReadFtpConfig, while the others hand a string straight to
 * ParseFtpConfig. Most of the rules sit in tables whose rows pair a text with the fields it must
 * produce, and a loop parses each row afresh, so rows do not influence one another. A rejected
 * number is expected to give the built-in default, not an error or a clamped value. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/temp_dir.h"
#include "update/ftp_config.h"

namespace orvane::update {
namespace {

// Nothing is written to the directory first, so a missing file has to yield a complete, usable set
// of defaults instead of an exception.
TEST(FtpConfig, DefaultsWhenTheFileIsMissing) {
    test::TempDir dir;
    const RFtpConfigType c = ReadFtpConfig(dir.Path() + "FtpConfig.ini");
    EXPECT_EQ(c.Home, "");
    EXPECT_EQ(c.Account, "");
    EXPECT_EQ(c.ExeFile, "");
    // The default password is a dash, not an empty string, which lets an explicitly empty PASSWORD
    // be told apart from one that was never given.
    EXPECT_EQ(c.FtpPassword, "-");
    EXPECT_EQ(c.AgreementKey, 0x5A);
    EXPECT_EQ(c.DefaultHomePage, "http://www.orvane.com/");
    EXPECT_EQ(c.Browser, "");
    EXPECT_EQ(c.CodePage, 950);
    EXPECT_EQ(c.MaxFileMB, 1024u);
}

TEST(FtpConfig, ReadsEverySettingFromAFileWithCrLf) {
    test::TempDir dir;
    // The name on disk differs in case: the program asks for FtpConfig.ini.
    dir.Write("ftpconfig.INI",
              "; written by the operator\r\n"
              "[HOMEPAGE]\r\n"
              "HOME=http://home.example/\r\n"
              "ACCOUNT = http://account.example/join?x=1 \r\n"
              "DEFAULT=http://fallback.example/\r\n"
              "BROWSER=/usr/bin/firefox\r\n"
              "\r\n"
              "[EXECUTE]\r\n"
              "EXEFILE=launcher.exe abc\r\n"
              "[FTP]\r\n"
              "PASSWORD=*\r\n"
              "[AGREEMENT]\r\n"
              "KEY=0x3C\r\n"
              "[FILES]\r\n"
              "CODEPAGE=936\r\n"
              "[LIMITS]\r\n"
              "MAXFILEMB=64\r\n"
              "[trust]\r\n"
              "key = \"05ea9d6d117af9487fa37745042be9773396ba31607c56bbbf72153e4f2b1b8a\" \r\n"
              "KEY=second\r\n");
    // The path is joined without a separator, so this relies on the directory's path already
    // ending in one.
    const RFtpConfigType c = ReadFtpConfig(dir.Path() + "FtpConfig.ini");
    EXPECT_EQ(c.Home, "http://home.example/");
    // The line has blanks around the equals sign and before the line end. They are trimmed, while
    // the second equals sign, inside the address, stays because only the first one separates name
    // from value.
    EXPECT_EQ(c.Account, "http://account.example/join?x=1");
    EXPECT_EQ(c.ExeFile, "launcher.exe abc");
    EXPECT_EQ(c.FtpPassword, "*");
    EXPECT_EQ(c.AgreementKey, 0x3C);
    EXPECT_EQ(c.DefaultHomePage, "http://fallback.example/");
    EXPECT_EQ(c.Browser, "/usr/bin/firefox");
    EXPECT_EQ(c.CodePage, 936);
    EXPECT_EQ(c.MaxFileMB, 64u);
    // The section has two KEY lines. The first wins, without its quotes and the blank after them,
    // and the name matches although it is written in lower case.
    EXPECT_EQ(c.TrustKey, "05ea9d6d117af9487fa37745042be9773396ba31607c56bbbf72153e4f2b1b8a");
    // KEY also exists under [AGREEMENT], so this makes sure that the section, not just the key
    // name, decides which setting is filled.
    EXPECT_TRUE(ParseFtpConfig("[AGREEMENT]\nKEY=abc\n").TrustKey.empty());
}

TEST(FtpConfig, ParsesSectionsKeysAndValues) {
    struct Case {
        const char* what;
        std::string text;
        // Expected results. All three default to an empty string, so an empty entry means that the
        // text must not have set that field.
        std::string home, account, exeFile;
    };
    // Some rows are easy to misread. Quotes go only when one pair encloses the whole value, so "a"
    // b keeps them. First occurrence wins even across a repeated section, giving "first" and not
    // "third". A header without its closing bracket is ignored, so in the last row HOME still
    // belongs to [HOMEPAGE].
    const Case cases[] = {
        {"empty file", "", "", "", ""},
        {"section and key names in any case", "[HomePage]\nhome=a\nAcCoUnT=b\n[execute]\nExeFile=c",
         "a", "b", "c"},
        {"only EXEFILE", "[EXECUTE]\nEXEFILE=run.exe -x\n", "", "", "run.exe -x"},
        {"key in the wrong section", "[EXECUTE]\nHOME=a\n[HOMEPAGE]\nEXEFILE=c\n", "", "", ""},
        {"key before any section", "HOME=a\n[HOMEPAGE]\n", "", "", ""},
        {"blanks around names and values", "  [ HOMEPAGE ]  \n\t HOME \t=\t a b \t\n", "a b", "",
         ""},
        {"indented key after a key is a key", "[HOMEPAGE]\nHOME=a\n    ACCOUNT=b\n", "a", "b", ""},
        {"first occurrence wins", "[HOMEPAGE]\nHOME=first\nHOME=second\n[HOMEPAGE]\nHOME=third\n",
         "first", "", ""},
        {"quotes dropped",
         "[HOMEPAGE]\nHOME=\"http://q/\"\nACCOUNT='x'\n[EXECUTE]\nEXEFILE=\"a\" b\n", "http://q/",
         "x", "\"a\" b"},
        {"empty value", "[HOMEPAGE]\nHOME=\nACCOUNT=b\n", "", "b", ""},
        {"comment lines", "; [HOMEPAGE]\n# HOME=x\n[HOMEPAGE]\nHOME=a\n", "a", "", ""},
        // As on Windows: what follows a value is part of it, however it looks.
        {"';' after a value is part of it", "[HOMEPAGE]\nHOME=a ; note\nACCOUNT=b;c \n", "a ; note",
         "b;c", ""},
        {"semicolon inside a value is no comment", "[HOMEPAGE]\nHOME=http://a/;b\n", "http://a/;b",
         "", ""},
        {"colon separator", "[HOMEPAGE]\nHOME: a\n", "a", "", ""},
        {"CR only line ends", "[HOMEPAGE]\rHOME=a\rACCOUNT=b", "a", "b", ""},
        {"no line end at the end", "[EXECUTE]\nEXEFILE=x.exe", "", "", "x.exe"},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF[HOMEPAGE]\nHOME=a\n", "a", "", ""},
        {"value with Big5 bytes kept as bytes", "[EXECUTE]\nEXEFILE=\xB9\x43\xC0\xB8.exe\n", "", "",
         "\xB9\x43\xC0\xB8.exe"},
        {"line without '=' skipped", "[HOMEPAGE]\nnonsense\nHOME=a\n", "a", "", ""},
        {"broken section header keeps the section", "[HOMEPAGE]\n[EXECUTE\nHOME=a\n", "a", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RFtpConfigType config = ParseFtpConfig(c.text);
        EXPECT_EQ(config.Home, c.home);
        EXPECT_EQ(config.Account, c.account);
        EXPECT_EQ(config.ExeFile, c.exeFile);
    }
}

TEST(FtpConfig, HostileBytesNeverCrashOrLeakIntoKeys) {
    // A long line is read whole, and what it holds never passes for a line of its own.
    const std::string longValue = std::string(5000, 'x') + "[EXECUTE]EXEFILE=evil";
    RFtpConfigType c = ParseFtpConfig("[HOMEPAGE]\nHOME=" + longValue + "\nACCOUNT=ok\n");
    EXPECT_EQ(c.Home, longValue);
    EXPECT_EQ(c.ExeFile, "");
    // ACCOUNT follows the long line, so this shows that reading resumes at the right place after
    // it.
    EXPECT_EQ(c.Account, "ok");

    // Values as long as Windows returns them (2,047 characters and more) are kept whole.
    for (const std::size_t length : {std::size_t{196}, std::size_t{197}, std::size_t{2047},
                                     std::size_t{2048}, std::size_t{100000}}) {
        // 196 and 197, like 2047 and 2048, are neighbours, so a value cut at either boundary would
        // come back shorter than it went in.
        SCOPED_TRACE(length);
        const std::string value(length, 'v');
        EXPECT_EQ(ParseFtpConfig("[EXECUTE]\r\nEXEFILE=" + value + "\r\n").ExeFile, value);
    }

    // NUL bytes: the line that holds one is skipped, the others are read.
    const char withNul[] = "[HOMEPAGE]\nHOME=a\0b\nACCOUNT=c\n";
    // The length is passed explicitly because building the string from the bare array would stop
    // at the embedded NUL. Subtracting 1 drops only the terminator that the literal adds.
    c = ParseFtpConfig(std::string(withNul, sizeof withNul - 1));
    EXPECT_EQ(c.Home, "");
    EXPECT_EQ(c.Account, "c");

    // Every byte value, in lines and alone.
    std::string garbage;
    for (int round = 0; round < 64; ++round) {
        // 37 is odd, so multiplying by it modulo 256 gives each byte value exactly once per round,
        // and the round offset changes where the sequence starts.
        for (int b = 0; b < 256; ++b)
            garbage += static_cast<char>((b * 37 + round * 11) & 0xFF);
        // Rounds divisible by 3 add nearly empty lines: a bare equals sign, an unclosed bracket
        // and an empty section name.
        garbage += round % 3 == 0 ? "\n[HOMEPAGE]\n=\n[\n]\n" : "";
    }
    c = ParseFtpConfig(garbage);
    // Neighbouring bytes within a round differ by 37 modulo 256, so no [FTP] or [AGREEMENT] header
    // can form by chance and both defaults must survive.
    EXPECT_EQ(c.FtpPassword, "-");
    EXPECT_EQ(c.AgreementKey, 0x5A);
}

TEST(FtpConfig, ReadsOnlyTheStartOfAHugeFile) {
    test::TempDir dir;
    std::string text = "[EXECUTE]\r\nEXEFILE=x.exe\r\n";
    // The filler alone is as long as the limit, so [HOMEPAGE] lies beyond it whatever the limit's
    // value. The cut falls inside a line without an equals sign, which sets nothing.
    text.append(kMaxFtpConfigBytes, 'z');
    text += "\r\n[HOMEPAGE]\r\nHOME=beyond\r\n";
    dir.Write("FtpConfig.ini", text);
    const RFtpConfigType c = ReadFtpConfig(dir.Path() + "FtpConfig.ini");
    EXPECT_EQ(c.ExeFile, "x.exe");
    EXPECT_EQ(c.Home, "");
}

TEST(FtpConfig, AgreementKeyAndOtherAddedSettings) {
    struct Case {
        const char* value;
        std::uint8_t key;
    };
    // Accepted are 0 to 255, in digits or with a 0x prefix in either case. Leading zeros do not
    // count against the range, so 0x0041 gives 0x41, but 256 and 0x100 fall back to 0x5A. Signs,
    // inner blanks and hex digits without the prefix are refused as well.
    const Case cases[] = {
        {"90", 0x5A},    {"0", 0},         {"255", 255},
        {"0x00", 0},     {"0xff", 0xFF},   {"0XA5", 0xA5},
        {"007", 7},      {"0x0041", 0x41}, {"256", 0x5A},
        {"0x100", 0x5A}, {"-1", 0x5A},     {"+5", 0x5A},
        {"0x", 0x5A},    {"x5A", 0x5A},    {"5A", 0x5A},
        {"12 3", 0x5A},  {"", 0x5A},       {"99999999999999999999", 0x5A},
        {"0xGG", 0x5A},  {"\"33\"", 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ParseFtpConfig(std::string("[agreement]\nkey=") + c.value + "\n").AgreementKey,
                  c.key);
    }
    struct Number {
        const char* text;
        int codePage;
        std::uint32_t maxFileMB;
    };
    // Each text is used for both settings, which judge it separately: 932 is refused as a code
    // page and gives 950, yet is a valid size of 932 MB. Sizes run from 1 to 1048576.
    const Number numbers[] = {
        {"950", 950, 950},       {"936", 936, 936},          {"1252", 1252, 1252},
        {"932", 950, 932},       {"65001", 950, 65001},      {"", 950, 1024},
        {"1", 950, 1},           {"1048576", 950, 1048576},  {"1048577", 950, 1024},
        {"0", 950, 1024},        {"-5", 950, 1024},          {"12MB", 950, 1024},
        {"\"2048\"", 950, 2048}, {"99999999999", 950, 1024},
    };
    for (const Number& n : numbers) {
        SCOPED_TRACE(n.text);
        const RFtpConfigType config = ParseFtpConfig(std::string("[FILES]\nCODEPAGE=") + n.text +
                                                     "\n[limits]\nmaxfilemb=" + n.text + "\n");
        EXPECT_EQ(config.CodePage, n.codePage);
        EXPECT_EQ(config.MaxFileMB, n.maxFileMB);
    }
    // The shift is done in 64 bits because the largest accepted size, 1048576 MB, comes to 2^40
    // bytes and would not fit in 32.
    EXPECT_EQ(RFtpConfigType{}.MaxFileBytes(), std::uint64_t{1024} << 20);

    // An empty DEFAULT keeps the built-in home page; an empty PASSWORD is a password.
    const RFtpConfigType c = ParseFtpConfig("[HOMEPAGE]\nDEFAULT=\n[ftp]\npassword=\n");
    EXPECT_EQ(c.DefaultHomePage, "http://www.orvane.com/");
    EXPECT_EQ(c.FtpPassword, "");
}

TEST(FtpConfig, HttpParallelAndMemoryTakeTheirRangesAndKeepTheDefaultsOtherwise) {
    struct Case {
        const char* text;
        std::uint32_t parallel, memoryMB;
    };
    // The accepted PARALLEL range ends at 64, since 65 gives the default. In the row with "eight",
    // the unreadable first line still counts as the first occurrence, so the later PARALLEL=2 is
    // not used as a substitute.
    const Case cases[] = {
        {"", kDefaultHttpParallel, kDefaultHttpMemoryMB},
        {"[HTTP]\nPARALLEL=1\nMEMORY=32\n", 1, 32},
        {"[http]\nparallel=\"64\"\nmemory=1\n", 64, 1},
        {"[HTTP]\nPARALLEL=0\nMEMORY=0\n", kDefaultHttpParallel, kDefaultHttpMemoryMB},
        {"[HTTP]\nPARALLEL=65\nMEMORY=-5\n", kDefaultHttpParallel, kDefaultHttpMemoryMB},
        {"[HTTP]\nPARALLEL=eight\nPARALLEL=2\n", kDefaultHttpParallel, kDefaultHttpMemoryMB},
        {"[LIMITS]\nPARALLEL=2\n", kDefaultHttpParallel, kDefaultHttpMemoryMB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const RFtpConfigType config = ParseFtpConfig(c.text);
        EXPECT_EQ(config.HttpParallel, c.parallel);
        EXPECT_EQ(config.HttpMemoryMB, c.memoryMB);
    }
}

}  // namespace
}  // namespace orvane::update

namespace orvane::update {
namespace {

// The bounds of the list and of the least rate: their ranges, and the defaults outside them.
TEST(FtpConfig, TheListBoundAndTheLeastRateTakeTheirRanges) {
    struct Case {
        const char* text;
        std::uint32_t listMB;
        std::uint32_t minRate;
        std::uint32_t rateTime;
    };
    // One text goes to all three settings, so a row shows where their upper bounds part: 86401 is
    // still a valid list size and rate, but is too long a time and gives 60. The list size stops
    // at 1048576 and the rate at 1073741824.
    const Case cases[] = {
        {"", 64, 128, 60},
        {"0", 64, 0, 60},  // a rate of 0 waits for any rate; the others need 1 at least
        {"1", 1, 1, 1},
        {"86400", 86400, 86400, 86400},
        {"86401", 86401, 86401, 60},
        {"1048576", 1048576, 1048576, 60},
        {"1048577", 64, 1048577, 60},
        {"1073741824", 64, 1073741824, 60},
        {"1073741825", 64, 128, 60},
        {"fast", 64, 128, 60},
        {"\"30\"", 30, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const RFtpConfigType config =
            ParseFtpConfig(std::string("[Limits]\nListMB=") + c.text + "\nMINRATE=" + c.text +
                           "\nratetime=" + c.text + "\n");
        EXPECT_EQ(config.MaxListMB, c.listMB);
        EXPECT_EQ(config.MinRate, c.minRate);
        EXPECT_EQ(config.RateTimeSeconds, c.rateTime);
    }
    // A default-constructed object, with no parsing involved, must already carry the defaults that
    // the first row expects from an empty value.
    const RFtpConfigType defaults;
    EXPECT_EQ(defaults.MaxListBytes(), std::uint64_t{64} << 20);
    EXPECT_EQ(defaults.RateWindow(), std::chrono::seconds(60));
}

}  // namespace
}  // namespace orvane::update
