#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "update/ftp_config.h"

namespace orvane::update {
namespace {

namespace fs = std::filesystem;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Trim(const std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

struct DocRow {
    std::string section, key, defaultCell, meaning;
};

// The rows of the settings table in the Markdown file at `path`: the table whose header is
// "| Section | Key | Default | Meaning |", indented or not.
std::vector<DocRow> SettingsTableOf(const fs::path& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::vector<DocRow> rows;
    std::string line;
    bool inTable = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line == "| Section | Key | Default | Meaning |") {
            EXPECT_FALSE(inTable || !rows.empty()) << path << " has two settings tables";
            inTable = true;
            continue;
        }
        if (!inTable)
            continue;
        if (line.empty() || line.front() != '|')
            break;
        if (line.starts_with("|---"))
            continue;
        std::vector<std::string> cells;
        std::stringstream cellStream(line.substr(1));
        std::string cell;
        while (std::getline(cellStream, cell, '|'))
            cells.push_back(Trim(cell));
        if (cells.size() < 4) {
            ADD_FAILURE() << path << ": a settings row without four cells: " << line;
            continue;
        }
        // A '|' inside the meaning would split it; keep it whole.
        std::string meaning = cells[3];
        for (std::size_t i = 4; i < cells.size(); ++i)
            meaning += "|" + cells[i];
        rows.push_back({cells[0], cells[1], cells[2], meaning});
    }
    return rows;
}

// Each document lists every setting once, with the default the reader gives it and, where the
// document states them in full, a number's range and fallback.
TEST(FtpSettingsTable, EachDocumentListsEverySettingWithItsDefaultAndRange) {
    const RFtpConfigType defaults;
    const struct {
        const char* doc;
        bool statesRanges;
    } kDocs[] = {{"README.md", true}, {"docs/behaviour.md", true}, {"docs/formats.md", false}};
    for (const auto& [doc, statesRanges] : kDocs) {
        SCOPED_TRACE(doc);
        const std::vector<DocRow> rows = SettingsTableOf(fs::path(ORVANE_SOURCE_DIR) / doc);
        std::set<std::pair<std::string, std::string>> documented;
        for (const DocRow& row : rows) {
            EXPECT_TRUE(documented.insert({row.section, row.key}).second)
                << "[" << row.section << "] " << row.key << " is listed twice";
        }
        for (const FtpSetting& s : FtpSettings()) {
            const std::pair<std::string, std::string> name{std::string(s.section),
                                                           std::string(s.key)};
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const DocRow& r) {
                return r.section == name.first && r.key == name.second;
            });
            if (row == rows.end()) {
                ADD_FAILURE() << "[" << s.section << "] " << s.key << " is not documented";
                continue;
            }
            documented.erase(name);
            const std::string value = FtpSettingValue(defaults, s);
            if (value.empty()) {
                EXPECT_TRUE(row->defaultCell == "empty" || row->defaultCell.starts_with("empty:"))
                    << "[" << s.section << "] " << s.key << ": " << row->defaultCell;
            } else {
                EXPECT_EQ(row->defaultCell, "`" + value + "`") << "[" << s.section << "] " << s.key;
            }
            if (statesRanges && s.kind == FtpSettingKind::Decimal) {
                const std::string range = "decimal " + std::to_string(s.low) + " to " +
                                          std::to_string(s.high) + ", any other value keeps " +
                                          value;
                EXPECT_NE(Lower(row->meaning).find(range), std::string::npos)
                    << "[" << s.section << "] " << s.key << " does not say \"" << range << "\"";
            }
        }
        for (const auto& [section, key] : documented)
            ADD_FAILURE() << "[" << section << "] " << key << " is documented but not read";
    }
}

// A value the reader takes for `s` that differs from its default.
std::string OtherValidValue(const FtpSetting& s, const std::string& defaultValue) {
    switch (s.kind) {
        case FtpSettingKind::Text:
        case FtpSettingKind::NonEmptyText:
            return defaultValue + "other";
        case FtpSettingKind::Decimal:
            return std::to_string(std::to_string(s.low) == defaultValue ? s.high : s.low);
        case FtpSettingKind::AgreementKey:
            return defaultValue == "0x01" ? "0x02" : "0x01";
        case FtpSettingKind::CodePage:
            return defaultValue == "936" ? "1252" : "936";
    }
    return {};
}

// Each row fills its own field and no other, whatever the case of its names, and only its
// first occurrence counts.
TEST(FtpSettingsTable, EachSettingFillsItsOwnFieldOnce) {
    const RFtpConfigType defaults;
    for (const FtpSetting& s : FtpSettings()) {
        SCOPED_TRACE(std::string(s.section) + " " + std::string(s.key));
        const std::string value = OtherValidValue(s, FtpSettingValue(defaults, s));
        const std::string text = "[" + Lower(std::string(s.section)) + "]\n" +
                                 Lower(std::string(s.key)) + "=" + value + "\n" +
                                 std::string(s.key) + "=" + FtpSettingValue(defaults, s) + "\n";
        const RFtpConfigType read = ParseFtpConfig(text);
        for (const FtpSetting& other : FtpSettings()) {
            const bool same = other.section == s.section && other.key == s.key;
            EXPECT_EQ(FtpSettingValue(read, other), same ? value : FtpSettingValue(defaults, other))
                << "[" << other.section << "] " << other.key;
        }
    }
}

// A number is taken at both ends of its range and refused just past them, keeping the default.
TEST(FtpSettingsTable, NumbersAreTakenOnlyWithinTheirRange) {
    const RFtpConfigType defaults;
    for (const FtpSetting& s : FtpSettings()) {
        if (s.kind != FtpSettingKind::Decimal)
            continue;
        SCOPED_TRACE(std::string(s.section) + " " + std::string(s.key));
        const std::string fallback = FtpSettingValue(defaults, s);
        const auto read = [&](const std::string& value) {
            return FtpSettingValue(ParseFtpConfig("[" + std::string(s.section) + "]\n" +
                                                  std::string(s.key) + "=" + value + "\n"),
                                   s);
        };
        EXPECT_EQ(read(std::to_string(s.low)), std::to_string(s.low));
        EXPECT_EQ(read(std::to_string(s.high)), std::to_string(s.high));
        EXPECT_EQ(read(std::to_string(std::uint64_t{s.high} + 1)), fallback);
        if (s.low > 0) {
            EXPECT_EQ(read(std::to_string(s.low - 1)), fallback);
        }
        EXPECT_EQ(read("-1"), fallback);
        EXPECT_EQ(read("+" + std::to_string(s.high)), fallback);
        EXPECT_EQ(read(""), fallback);
    }
}

}  // namespace
}  // namespace orvane::update
