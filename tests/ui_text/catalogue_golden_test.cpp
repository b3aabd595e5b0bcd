#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ui/text/messages.h"

namespace orvane::text {
namespace {

constexpr const char* kGoldenPath = ORVANE_SOURCE_DIR "/tests/ui_text/messages.golden";
constexpr char kLanguages[] = {'t', 's', 'n', '\0'};

struct GoldenRow {
    std::size_t line = 0;
    std::string name;
    std::int64_t number = 0;
    std::vector<std::string> forms;  // "e:HEX" for each of kLanguages
};

std::vector<GoldenRow> ReadGolden() {
    std::ifstream in(kGoldenPath, std::ios::binary);
    EXPECT_TRUE(in) << kGoldenPath;
    std::vector<GoldenRow> rows;
    std::string line;
    for (std::size_t n = 1; std::getline(in, line); ++n) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) {
            fields.push_back(field);
        }
        if (fields.size() != 2 + std::size(kLanguages)) {
            ADD_FAILURE() << kGoldenPath << ":" << n << ": " << fields.size() << " fields";
            continue;
        }
        GoldenRow row{n, fields[0], std::stoll(fields[1]), {}};
        row.forms.assign(fields.begin() + 2, fields.end());
        rows.push_back(std::move(row));
    }
    return rows;
}

// A text as the golden file writes it.
std::string Encoded(const LocalText& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out(1, text.encoding != '\0' ? text.encoding : '0');
    out.push_back(':');
    for (unsigned char c : text.bytes) {
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
    }
    return out;
}

// The row the catalogue gives for `name` and `number`, to compare or to paste.
std::string LiveRow(MessageId id, const std::string& name, std::int64_t number) {
    std::string row = name + "\t" + std::to_string(number);
    for (char lang : kLanguages) {
        row += "\t" + Encoded(GetText(id, lang, number));
    }
    return row;
}

TEST(CatalogueGolden, EveryFormKeepsItsBytes) {
    const std::vector<GoldenRow> rows = ReadGolden();
    ASSERT_FALSE(rows.empty());
    std::map<std::string, MessageId, std::less<>> ids;
    for (std::size_t i = 0; i < kMessageCount; ++i) {
        const auto id = static_cast<MessageId>(i);
        ids.emplace(std::string(MessageName(id)), id);
    }
    ASSERT_EQ(ids.size(), kMessageCount) << "two messages of one name";
    std::set<std::string> fixed;
    for (const GoldenRow& row : rows) {
        SCOPED_TRACE(std::string(kGoldenPath) + ":" + std::to_string(row.line) + " " + row.name);
        const auto found = ids.find(row.name);
        if (found == ids.end()) {
            ADD_FAILURE() << "no such message: its bytes would be lost";
            continue;
        }
        fixed.insert(row.name);
        for (std::size_t l = 0; l < std::size(kLanguages); ++l) {
            EXPECT_EQ(Encoded(GetText(found->second, kLanguages[l], row.number)), row.forms[l])
                << "language " << static_cast<int>(kLanguages[l]) << "; the catalogue gives\n"
                << LiveRow(found->second, row.name, row.number);
        }
    }
    // A message without fixed bytes: the row to add once a reader has checked them.
    for (const auto& [name, id] : ids) {
        EXPECT_TRUE(fixed.count(name) != 0) << "no rows for " << name << "; the catalogue gives\n"
                                            << LiveRow(id, name, 1) << "\n"
                                            << LiveRow(id, name, 12);
    }
}

// Values outside the enumeration name no message and have no text.
TEST(CatalogueGolden, NoTextPastTheTable) {
    const auto past = static_cast<MessageId>(kMessageCount);
    EXPECT_EQ(MessageName(past), "");
    EXPECT_FALSE(IsSingleFormText(past));
    EXPECT_EQ(GetText(past, 't').bytes, "");
    EXPECT_EQ(FormatText(past, 'n', {"a"}).bytes, "");
    EXPECT_EQ(MessageName(static_cast<MessageId>(kMessageCount - 1)).empty(), false);
}

}  // namespace
}  // namespace orvane::text
