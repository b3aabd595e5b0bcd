#include "update/package.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/error.h"
#include "tests/support/big5_names.h"
#include "tests/support/temp_dir.h"
#include "update/package_writer.h"

namespace orvane::update {
namespace {

namespace fs = std::filesystem;

using Tree = std::map<std::string, std::string>;  // relative path ('/') -> bytes

enum class Form { File, Stream };

std::string FormName(Form form) {
    return form == Form::File ? "file form" : "memory form";
}

PackageEntry Entry(std::int32_t start, std::int32_t end, std::string name) {
    PackageEntry entry;
    entry.startOffset = start;
    entry.endOffset = end;
    entry.nameLength = static_cast<std::uint8_t>(std::min<std::size_t>(name.size(), 255));
    entry.nameField = std::move(name);
    return entry;
}

// A package of `data` followed by a directory of `entries` with the given count.
std::string RawPackage(std::string data, std::int32_t count,
                       const std::vector<PackageEntry>& entries) {
    return data + EncodePackageDirectory(count, entries);
}

// The game directory sits three levels below the scratch root, so that names climbing out
// of it by up to three levels still land inside the scratch root, where they are seen.
class PackageTest : public ::testing::Test {
protected:
    PackageTest() : appDir(root.Path() + "x/y/game/") { fs::create_directories(appDir); }

    // Runs one form over the package; whether every member was written.
    bool Unpack(Form form, const std::string& package) {
        if (form == Form::Stream) {
            return UnpackStream(appDir, package);
        }
        root.Write("package.pak", package);
        return UnpackFile(appDir, root.Path() + "package.pak");
    }

    // Every file below the game directory.
    Tree Game() const { return Below(appDir); }

    // Files written anywhere but the game directory (the package file itself excluded).
    std::vector<std::string> Outside() const {
        std::vector<std::string> found;
        for (const auto& [path, bytes] : Below(root.Path())) {
            if (path.rfind("x/y/game/", 0) != 0 && path != "package.pak") {
                found.push_back(path);
            }
        }
        return found;
    }

    static Tree Below(const std::string& dir) {
        Tree tree;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                tree[fs::relative(entry.path(), dir).generic_string()] =
                    std::string(std::istreambuf_iterator<char>(in), {});
            }
        }
        return tree;
    }

    void ClearGame() {
        fs::remove_all(appDir);
        fs::create_directories(appDir);
    }

    test::TempDir root;
    std::string appDir;
};

constexpr Form kForms[] = {Form::File, Form::Stream};

TEST_F(PackageTest, EmptyOrNegativeCountWritesNothing) {
    for (Form form : kForms) {
        for (std::int32_t count : {0, -1, INT32_MIN}) {
            SCOPED_TRACE(FormName(form) + ", count " + std::to_string(count));
            const std::string package = RawPackage("", count, {Entry(0, 0, "a.dat")});
            ASSERT_EQ(package.size(), kPackageDirectorySize);
            EXPECT_TRUE(Unpack(form, package));
            EXPECT_EQ(Game(), Tree{});
        }
    }
}

TEST_F(PackageTest, WritesMembersAndCreatesTheirFolders) {
    for (Form form : kForms) {
        SCOPED_TRACE(FormName(form));
        ClearGame();
        const std::string package =
            RawPackage("0123456789abc", 2, {Entry(0, 10, "data\\a.dat"), Entry(10, 13, "b.txt")});
        EXPECT_TRUE(Unpack(form, package));
        EXPECT_EQ(Game(), (Tree{{"data/a.dat", "0123456789"}, {"b.txt", "abc"}}));
    }
}

TEST_F(PackageTest, ReplacesExistingFilesAndMatchesTheirCase) {
    for (Form form : kForms) {
        SCOPED_TRACE(FormName(form));
        ClearGame();
        root.Write("x/y/game/Data/Old.dat", std::string(5000, 'o'));  // longer old file is cut
        root.Write("x/y/game/empty.me", "not empty");
        const std::string package =
            RawPackage("new", 2, {Entry(0, 3, "DATA\\OLD.DAT"), Entry(2, 2, "empty.me")});
        EXPECT_TRUE(Unpack(form, package));
        EXPECT_EQ(Game(), (Tree{{"Data/Old.dat", "new"}, {"empty.me", ""}}));
    }
}

TEST_F(PackageTest, LaterRecordOfTheSameNameWins) {
    for (Form form : kForms) {
        SCOPED_TRACE(FormName(form));
        ClearGame();
        const std::string package =
            RawPackage("firstsecond", 2, {Entry(0, 5, "same.dat"), Entry(5, 11, "same.dat")});
        EXPECT_TRUE(Unpack(form, package));
        EXPECT_EQ(Game(), (Tree{{"same.dat", "second"}}));
    }
}

// A hundred members, the last with a name of exactly 80 bytes; one more record in the count
// writes all hundred and then raises the range error.
TEST_F(PackageTest, HundredMembersFitAndTheCountIsChecked) {
    const std::string longName = "data\\" + std::string(kMemberNameSize - 5 - 4, 'n') + ".dat";
    ASSERT_EQ(longName.size(), kMemberNameSize);
    std::vector<PackageEntry> entries;
    std::string data;
    Tree expected;
    for (int i = 1; i <= kMaxPackageMembers; ++i) {
        const std::string name = i == kMaxPackageMembers ? longName : "m" + std::to_string(i);
        const std::string bytes = "member " + std::to_string(i);
        entries.push_back(Entry(static_cast<std::int32_t>(data.size()),
                                static_cast<std::int32_t>(data.size() + bytes.size()), name));
        data += bytes;
        std::string relative = name;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        expected[relative] = bytes;
    }
    for (Form form : kForms) {
        for (std::int32_t count : {100, 101, INT32_MAX}) {
            SCOPED_TRACE(FormName(form) + ", count " + std::to_string(count));
            ClearGame();
            const std::string package = RawPackage(data, count, entries);
            if (count == 100) {
                EXPECT_TRUE(Unpack(form, package));
            } else {
                try {
                    Unpack(form, package);
                    ADD_FAILURE() << "no range error";
                } catch (const Error& e) {
                    EXPECT_EQ(std::string(e.what()), TooManyMembersText(count));
                }
            }
            EXPECT_EQ(Game(), expected);
        }
    }
}

// A member that cannot be written (here a folder stands where the file should go; a file
// held open elsewhere fails the same way on Windows) does not stop the others, and both forms
// report it.
TEST_F(PackageTest, UnwritableMemberDoesNotStopTheOthers) {
    std::vector<PackageEntry> entries;
    for (int i = 0; i < 5; ++i) {
        entries.push_back(Entry(i, i + 1, "f" + std::to_string(i)));
    }
    for (Form form : kForms) {
        SCOPED_TRACE(FormName(form));
        ClearGame();
        fs::create_directories(appDir + "f2");
        EXPECT_FALSE(Unpack(form, RawPackage("ABCDE", 5, entries)));
        EXPECT_EQ(Game(), (Tree{{"f0", "A"}, {"f1", "B"}, {"f3", "D"}, {"f4", "E"}}));
    }
}

TEST_F(PackageTest, ShortPackageIsAnError) {
    for (Form form : kForms) {
        for (std::size_t size : {std::size_t{0}, std::size_t{1}, kPackageDirectorySize - 1}) {
            SCOPED_TRACE(FormName(form) + ", " + std::to_string(size) + " bytes");
            EXPECT_THROW(Unpack(form, std::string(size, '\0')), Error);
            EXPECT_EQ(Game(), Tree{});
        }
    }
}

TEST_F(PackageTest, MissingPackageFileIsAnError) {
    try {
        UnpackFile(appDir, root.Path() + "none.pak");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Can't open package: " + root.Path() + "none.pak");
    }
}

// Names that would put a file outside the game directory, or that Windows would take for
// another name, are skipped by both forms, and a skipped member is not a failure; the member
// after each one is still written.
TEST_F(PackageTest, HostileNamesWriteNothingOutside) {
    // clang-format off
    const std::vector<std::string> names = {
        "..\\evil",
        "../evil",
        "data\\..\\..\\evil",
        "a/../../../evil",
        "..",
        "\\evil",
        "/evil",
        "\\\\server\\share\\evil",
        "C:evil",
        "C:\\evil",
        "a.dat:stream",
        "a\\.. \\..\\evil",
        "...\\evil",
        "a\\..\\b",
        std::string("evil\0../x", 9),
        std::string("nul\0.dat", 8),  // nothing wrong with it but the NUL
        // Windows would drop the trailing dot or blank and write elsewhere than named.
        "data.\\x",
        "data \\x",
        "x.",
        "x ",
        " \\evil",
    };
    // clang-format on
    for (Form form : kForms) {
        for (const std::string& name : names) {
            SCOPED_TRACE(FormName(form) + ", name " + name);
            ClearGame();
            const std::string package =
                RawPackage("bad!ok", 2, {Entry(0, 4, name), Entry(4, 6, "after.dat")});
            EXPECT_TRUE(Unpack(form, package));
            EXPECT_EQ(Game(), (Tree{{"after.dat", "ok"}}));
            EXPECT_EQ(Outside(), std::vector<std::string>{});
        }
    }
}

TEST_F(PackageTest, NameLengthAboveEightyIsSkipped) {
    for (Form form : kForms) {
        for (int length : {81, 200, 255}) {
            SCOPED_TRACE(FormName(form) + ", length " + std::to_string(length));
            ClearGame();
            PackageEntry bad = Entry(0, 3, std::string(80, 'n'));
            bad.nameLength = static_cast<std::uint8_t>(length);
            const std::string package = RawPackage("abcde", 2, {bad, Entry(3, 5, "ok")});
            EXPECT_TRUE(Unpack(form, package));
            EXPECT_EQ(Game(), (Tree{{"ok", "de"}}));
        }
    }
}

// Offsets outside the package are cut to the bytes that are there, the same in both forms;
// nothing is read outside the buffer (the sanitizers watch).
TEST_F(PackageTest, OffsetsOutsideThePackageAreCut) {
    const std::string data = "0123456789";
    const std::int32_t size = static_cast<std::int32_t>(data.size() + kPackageDirectorySize);
    struct Case {
        const char* name;
        std::int32_t start;
        std::int32_t end;
        std::optional<std::string> expected;  // unset: only the agreement of the forms counts
    };
    const std::vector<Case> cases = {
        {"end beyond the package", 8, size + 100, std::nullopt},
        {"start beyond the package", size + 5, size + 50, ""},
        {"both at the very end", size, size, ""},
        {"end below start", 6, 2, ""},
        {"negative start", -4, 3, "012"},
        {"both negative", -9, -2, ""},
        {"extremes", INT32_MIN, INT32_MAX, std::nullopt},
    };
    for (const Case& c : cases) {
        std::map<Form, Tree> results;
        for (Form form : kForms) {
            SCOPED_TRACE(FormName(form) + ", " + c.name);
            ClearGame();
            const std::string package = RawPackage(data, 1, {Entry(c.start, c.end, "m.dat")});
            EXPECT_TRUE(Unpack(form, package));
            results[form] = Game();
        }
        SCOPED_TRACE(c.name);
        EXPECT_EQ(results[Form::File], results[Form::Stream]);
        if (c.expected) {
            EXPECT_EQ(results[Form::File], (Tree{{"m.dat", *c.expected}}));
        }
    }
}

TEST_F(PackageTest, EndBeyondThePackageKeepsTheBytesThatAreThere) {
    const std::string package = RawPackage("0123456789", 1, {Entry(8, 1 << 30, "m.dat")});
    for (Form form : kForms) {
        SCOPED_TRACE(FormName(form));
        ClearGame();
        EXPECT_TRUE(Unpack(form, package));
        EXPECT_TRUE(Game().at("m.dat") == package.substr(8));
    }
}

// Every prefix of a package: too short is an error, otherwise the directory is read from
// the wrong place and whatever comes of it stays inside the game directory.
TEST_F(PackageTest, TruncationSweep) {
    const std::string package = BuildPackage(
        {{"data\\a.dat", std::string(150, 'a')}, {"b.txt", "bbb"}, {"sub\\dir\\c", "ccccc"}});
    for (std::size_t k = 0; k <= package.size(); ++k) {
        // Below the directory's size every prefix fails alike: a sample of them will do.
        if (k + 1 < kPackageDirectorySize && k % 97 != 0) {
            continue;
        }
        for (Form form : kForms) {
            // The memory form takes every prefix, the file form (slower) a sample.
            if (form == Form::File && k % 5 != 0 && k != package.size()) {
                continue;
            }
            SCOPED_TRACE(FormName(form) + ", prefix of " + std::to_string(k) + " bytes");
            ClearGame();
            const std::string prefix = package.substr(0, k);
            if (k < kPackageDirectorySize) {
                EXPECT_THROW(Unpack(form, prefix), Error);
            } else {
                try {
                    Unpack(form, prefix);
                } catch (const Error&) {
                    // a garbled count may pass 100
                }
            }
            ASSERT_EQ(Outside(), std::vector<std::string>{});
        }
    }
    EXPECT_EQ(
        Game(),
        (Tree{{"data/a.dat", std::string(150, 'a')}, {"b.txt", "bbb"}, {"sub/dir/c", "ccccc"}}));
}

// Directories of random records (counts, offsets, name bytes with separators and dots):
// nothing crashes, nothing lands outside.
TEST_F(PackageTest, RandomDirectoriesStayInside) {
    std::mt19937 random(99);
    const char alphabet[] = {'.', '.', '\\', '/', 'a', 'B', ':', ' ', '\0', '\xB5'};
    for (int round = 0; round < 60; ++round) {
        std::vector<PackageEntry> entries;
        for (int i = 0; i < 6; ++i) {
            std::string name;
            const std::size_t length = random() % 12;
            for (std::size_t j = 0; j < length; ++j) {
                name += alphabet[random() % sizeof(alphabet)];
            }
            PackageEntry entry = Entry(static_cast<std::int32_t>(random() % 40) - 5,
                                       static_cast<std::int32_t>(random() % 9100) - 5, name);
            if (random() % 5 == 0) {
                entry.nameLength = static_cast<std::uint8_t>(random() & 0xFF);
            }
            entries.push_back(entry);
        }
        const std::string package =
            RawPackage(std::string(32, 'd'), static_cast<std::int32_t>(random() % 9) - 1, entries);
        for (Form form : kForms) {
            SCOPED_TRACE(FormName(form) + ", round " + std::to_string(round));
            ClearGame();
            try {
                Unpack(form, package);
            } catch (const Error&) {
            }
            ASSERT_EQ(Outside(), std::vector<std::string>{});
        }
    }
}

TEST(PackageWriter, RoundTripsAndRefusesWhatReadersWouldSkip) {
    const std::string package = BuildPackage({{"data\\a.dat", "aaaa"}, {"b", ""}});
    const PackageDirectory directory = PackageDirectoryOf(package);
    EXPECT_EQ(directory.Count(), 2);
    const PackageEntry first = directory.Entry(1);
    EXPECT_EQ(first.startOffset, 0);
    EXPECT_EQ(first.endOffset, 4);
    EXPECT_EQ(ExtractableName(first), "data\\a.dat");
    const PackageEntry second = directory.Entry(2);
    EXPECT_EQ(second.startOffset, 4);
    EXPECT_EQ(second.endOffset, 4);
    EXPECT_EQ(ExtractableName(second), "b");

    for (const std::string& name : {std::string(""), std::string(81, 'x'), std::string("..\\x"),
                                    std::string("C:\\x"), std::string("dir\\")}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(BuildPackage({{name, "x"}}), Error);
    }
    EXPECT_THROW(BuildPackage(std::vector<PackageMember>(101, PackageMember{"a", ""})), Error);
}

// Big5 names whose characters end in the byte of a backslash are written where they are
// named, by both forms, beside plain names; nothing else appears (no folder cut at the
// false backslash, no temporary file). The writer takes them as well.
TEST_F(PackageTest, Big5NamesLandWhereTheyAreNamed) {
    ORVANE_REQUIRE_BIG5_NAMES();
    const std::string package = BuildPackage({{test::kBig5GongNeng, "gong"},
                                              {test::kBig5ShuoMingXuX, "xu"},
                                              {"data\\" + test::kBig5Gong, "g"},
                                              {"plain\\a.dat", "plain"}});
    for (Form form : kForms) {
        SCOPED_TRACE(FormName(form));
        ClearGame();
        EXPECT_TRUE(Unpack(form, package));
        EXPECT_EQ(test::FilesBelowUtf8(appDir), (Tree{{test::kUtf8GongNeng, "gong"},
                                                      {test::kUtf8ShuoMingXuX, "xu"},
                                                      {"data/" + test::kUtf8Gong, "g"},
                                                      {"plain/a.dat", "plain"}}));
        EXPECT_EQ(Outside(), std::vector<std::string>{});
    }
    for (const std::string& name : {test::kBig5GongNeng, test::kBig5ShuoMingXuX, test::kBig5Gong}) {
        EXPECT_TRUE(IsSafeMemberName(name));
        EXPECT_NO_THROW(CheckMemberName(name));
    }
    // A real backslash after the double-byte character still ends a folder name.
    EXPECT_THROW(CheckMemberName(test::kBig5Gong + "\\"), Error);
    EXPECT_FALSE(IsSafeMemberName("\xB3\x5C\\..\\..\\evil"));
}

}  // namespace
}  // namespace orvane::update
