// Hostile names in update lists and packages: whatever a server's list or a package names,
// nothing is written outside the game folder, and a name that is recorded as installed is a
// file inside it holding the served bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/paths.h"
#include "tests/support/gzip_writer.h"
#include "tests/support/temp_dir.h"
#include "update/digest.h"
#include "update/entry_digests.h"
#include "update/package.h"
#include "update/package_writer.h"
#include "update/update_list.h"
#include "update/update_one_file.h"

namespace orvane::update {
namespace {

namespace fs = std::filesystem;

const std::string kBytes = "hostile name payload\r\n";
const std::string kUntouched = "old.dat 1";  // a line the entries never apply

// Serves every remote name with the same bytes, as a server that publishes whatever its
// list names would; the FTP download writes where the patcher tells it to.
class AnyNameTransfer final : public Transfer {
public:
    bool http = false;
    std::string body;

    bool HttpMode() const override { return http; }

    std::int64_t Download(const std::string&, const std::string& localPath,
                          std::uint64_t) override {
        // A device (CON, COM1 on Windows) is no place for a download: opening a serial port
        // may block for ever, and what is written there never becomes a file.
        const fs::path target(platform::NativePath(localPath));
        std::error_code error;
        if (fs::exists(target, error) && !fs::is_regular_file(target, error)) {
            ADD_FAILURE() << "asked to download onto " << localPath << ", which is no file";
            return static_cast<std::int64_t>(body.size());
        }
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out) {
            throw Error("Cannot create file " + localPath);
        }
        out << body;
        return out ? static_cast<std::int64_t>(body.size()) : -1;
    }

    HttpGetResult Get(std::string_view, std::string& buffer, std::uint64_t) override {
        buffer = body;
        return HttpGetResult{true, body.size(), body.size(), {}};
    }
};

// The hostile names, each as lists and packages store them (backslashes, code-page bytes).
// ROOT stands for the scratch folder's absolute path, in native form.
std::vector<std::string> HostileNames() {
    return {
        "..\\evil",
        "../evil",
        "..",
        "data\\..",
        "data\\..\\..\\evil",
        "data/../../../evil",
        "data\\..\\/..\\evil",
        "a\\b\\..\\..\\..\\evil",
        "..\\.\\..\\evil",
        ".. \\evil",
        "...\\evil",
        "data.\\..\\..\\evil",
        "\\evil",
        "/evil",
        "ROOTevil",
        "C:evil",
        "C:\\evil",
        "c:/evil",
        "\\\\127.0.0.1\\share\\evil",
        "\\\\?\\C:\\evil",
        "evil:stream",
        "x.",
        "x ",
        "data \\x",
        std::string("evil\0..\\..\\x", 12),
        std::string(300, 'a'),
        std::string(5000, 'b'),
        [] {
            std::string deep;
            for (int i = 0; i < 200; ++i) {
                deep += "d\\";
            }
            return deep + "x";
        }(),
    };
}

// Windows device names: on Windows these open a device, not a file.
std::vector<std::string> DeviceNames() {
    return {"CON", "NUL", "nul.txt", "COM1", "LPT1", "AUX", "data\\PRN", "\\\\.\\NUL"};
}

// Names that climb with ".." after the game folder's `link`, which leads out of it.
std::vector<std::string> ClimbingLinkNames() {
    return {"link\\..\\..\\evil", "LINK\\..\\evil", "link/../../../evil",
            "link\\sub\\..\\..\\..\\evil"};
}

std::string Printable(const std::string& name) {
    std::string out;
    for (char c : name.substr(0, 60)) {
        out += c == '\0' ? std::string("\\0") : std::string(1, c);
    }
    return name.size() > 60 ? out + "...(" + std::to_string(name.size()) + " bytes)" : out;
}

// The game folder sits three levels below the scratch root, so that names climbing out by up
// to three levels land in the scratch root, where they are seen. Beside the game folder lies
// `outside`, which the game folder's `link` points to where the system allows links.
class PathSafety : public ::testing::Test {
protected:
    PathSafety() : appDir(root.Path() + "a/b/game/") {
        fs::create_directories(appDir);
        root.Write("outside/marker", "m");
        std::error_code error;
        fs::create_directory_symlink(fs::path(root.Path() + "outside"), fs::path(appDir + "link"),
                                     error);
        linked = !error;
        lists.LocalList = {"AVWSEN", ""};
    }

    std::string Resolve(const std::string& name) const {
        const std::size_t at = name.find("ROOT");
        if (at == std::string::npos) {
            return name;
        }
        return name.substr(0, at) + root.Path() + name.substr(at + 4);
    }

    // Files anywhere in the scratch root but in the game folder (links are not followed, so
    // a file written through `link` shows up under outside/).
    std::vector<std::string> Outside() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(root.Path())) {
            const std::string rel = fs::relative(entry.path(), root.Path()).generic_string();
            if (entry.is_symlink() || entry.is_directory() || rel.rfind("a/b/game/", 0) == 0 ||
                rel == "outside/marker" || rel == "package.pak") {
                continue;
            }
            found.push_back(rel);
        }
        return found;
    }

    // Back to the starting state: an empty game folder (but for `link`), `outside` with its
    // marker only, nothing else in the scratch root.
    void Reset() const {
        for (const auto& entry : fs::directory_iterator(root.Path())) {
            if (entry.path().filename() != "a" && entry.path().filename() != "outside") {
                fs::remove_all(entry.path());
            }
        }
        for (const auto& entry : fs::directory_iterator(root.Path() + "outside")) {
            if (entry.path().filename() != "marker") {
                fs::remove_all(entry.path());
            }
        }
        for (const auto& entry : fs::directory_iterator(appDir)) {
            if (entry.path().filename() != "link") {
                fs::remove_all(entry.path());
            }
        }
    }

    // Absolute places a name could reach that lie outside the scratch root.
    static std::vector<fs::path> Probes() {
        return {"/evil", "/x", "C:\\evil", "C:evil", fs::temp_directory_path() / "evil"};
    }

    // A recorded name must be a regular file inside the game folder with the served bytes.
    void ExpectRecordedFilesInside() const {
        for (std::size_t i = 1; i < lists.LocalList.size(); ++i) {
            const std::string line(lists.LocalList[i]);
            if (line.empty() || line == kUntouched) {
                continue;
            }
            const std::string name = line.substr(0, line.rfind(' '));
            const std::string path = platform::NativePath(appDir + name);
            SCOPED_TRACE("recorded line " + Printable(line));
            EXPECT_TRUE(fs::is_regular_file(fs::path(path)));
            std::ifstream in(path, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kBytes);
        }
    }

    test::TempDir root;
    std::string appDir;
    bool linked = false;
    UpdateLists lists;

    enum class Forms { All, LocalNames, RemoteNames };
    void ApplyEntriesNamed(const std::vector<std::string>& names, Forms which = Forms::All);
    void UnpackMembersNamed(const std::vector<std::string>& names);
};

void PathSafety::ApplyEntriesNamed(const std::vector<std::string>& names, Forms which) {
    std::set<fs::path> before;
    for (const fs::path& probe : Probes()) {
        if (fs::exists(probe)) {
            before.insert(probe);
        }
    }
    const std::string gzipped = test::ZlibGzip(kBytes);
    const std::string package = test::ZlibGzip(BuildPackage({{"member.dat", kBytes}}));
    struct Form {
        const char* what;
        bool http;
        char type;
        bool hostileRemote;  // the name is the remote name (FTP lands it at AppDir + remote)
    };
    const Form forms[] = {
        {"ftp gzip, local", false, 'E', false},    {"ftp plain, local", false, 'O', false},
        {"ftp package, local", false, 'C', false}, {"http gzip, local", true, 'E', false},
        {"http plain, local", true, 'O', false},   {"http package, local", true, 'C', false},
        {"ftp gzip, remote", false, 'E', true},    {"ftp package, remote", false, 'C', true},
    };
    for (const std::string& hostile : names) {
        const std::string name = Resolve(hostile);
        for (const Form& form : forms) {
            if ((which == Forms::LocalNames && form.hostileRemote) ||
                (which == Forms::RemoteNames && !form.hostileRemote)) {
                continue;
            }
            SCOPED_TRACE(std::string(form.what) + ", name " + Printable(name));
            AnyNameTransfer transfer;
            transfer.http = form.http;
            transfer.body = form.type == 'E' ? gzipped : form.type == 'C' ? package : kBytes;
            const std::string remote = form.hostileRemote ? name : "served.gz";
            const std::string local = form.hostileRemote ? "safe.dat" : name;
            const std::string size = std::to_string(transfer.body.size());
            for (const std::string& entry :
                 {std::string(1, form.type) + " " + remote + " " + local + " 2 " + size,
                  "U 1 " + std::string(1, form.type) + " " + remote + " " + local + " 2 " + size}) {
                lists.LocalList = {"AVWSEN", kUntouched};
                std::string httpBuffer;
                UpdateTarget target{appDir, &transfer, &httpBuffer,
                                    [this] { return &lists.LocalList; }};
                try {
                    UpdateOneFile(entry, target);
                } catch (const Error&) {
                    // Refusing with an error is as good as refusing quietly.
                }
                if (form.type != 'C') {
                    ExpectRecordedFilesInside();
                }
                EXPECT_EQ(Outside(), std::vector<std::string>{});
                Reset();
            }
        }
    }
    for (const fs::path& probe : Probes()) {
        EXPECT_EQ(fs::exists(probe), before.count(probe) == 1) << probe;
    }
}

void PathSafety::UnpackMembersNamed(const std::vector<std::string>& names) {
    for (const std::string& hostile : names) {
        const std::string name = Resolve(hostile);
        // A record holds at most 80 name bytes; longer names are cut to their first 80.
        PackageEntry bad;
        bad.startOffset = 0;
        bad.endOffset = static_cast<std::int32_t>(kBytes.size());
        bad.nameField = name.substr(0, kMemberNameSize);
        bad.nameLength = static_cast<std::uint8_t>(bad.nameField.size());
        PackageEntry good;
        good.startOffset = bad.endOffset;
        good.endOffset = static_cast<std::int32_t>(2 * kBytes.size());
        good.nameField = "after.dat";
        good.nameLength = 9;
        const std::string pkg = kBytes + kBytes + EncodePackageDirectory(2, {bad, good});
        for (bool file : {true, false}) {
            SCOPED_TRACE(std::string(file ? "file form" : "memory form") + ", member " +
                         Printable(name));
            try {
                if (file) {
                    root.Write("package.pak", pkg);
                    UnpackFile(appDir, root.Path() + "package.pak");
                } else {
                    UnpackStream(appDir, pkg);
                }
            } catch (const Error&) {
            }
            EXPECT_EQ(Outside(), std::vector<std::string>{});
            // The member after a refused one is still written.
            EXPECT_TRUE(fs::is_regular_file(fs::path(appDir + "after.dat")));
            Reset();
        }
    }
}

TEST_F(PathSafety, UpdateListNamesStayInsideTheGameFolder) {
    ApplyEntriesNamed(HostileNames());
}

TEST_F(PathSafety, PackageMemberNamesStayInsideTheGameFolder) {
    UnpackMembersNamed(HostileNames());
}

TEST_F(PathSafety, DeviceNamesAsLocalNamesAndMembersWriteNoDevice) {
    ApplyEntriesNamed(DeviceNames(), Forms::LocalNames);
    UnpackMembersNamed(DeviceNames());
}

// Over FTP the remote name of a gzip file or package is also where the download lands
// (AppDir + remote name): a device name there is refused like one that climbs out.
TEST_F(PathSafety, DeviceNamesAsFtpRemoteNamesWriteNoDevice) {
    ApplyEntriesNamed(DeviceNames(), Forms::RemoteNames);
}

// A link inside the game folder is the owner's (a data folder moved to another disk and
// linked back): names below it are followed, as the system follows them. What a list or a
// package may not do is climb through it: ".." after the link is refused like any other.
TEST_F(PathSafety, NamesClimbingThroughALinkStayInsideTheGameFolder) {
    if (!linked) {
        GTEST_SKIP() << "this system does not let the test make a link";
    }
    ApplyEntriesNamed(ClimbingLinkNames());
    UnpackMembersNamed(ClimbingLinkNames());
}

// --verify reads the installed files a list names: a name that leads outside the game folder
// is reported as refused and never opened or tested, so the answer is the same whether a file
// exists there (holding the listed bytes, even) or not. One with a leading separator is looked
// for inside.
TEST_F(PathSafety, VerifyRefusesNamesOutsideTheGameFolderUnread) {
    std::vector<std::string> names;
    for (const std::string& name : HostileNames()) {
        // The long and deep names lie inside the game folder: they are merely missing here.
        // A blank ends a list field, so a name with one is another name in a list line.
        if (name.size() < 100 && name.find(' ') == std::string::npos) {
            names.push_back(name);
        }
    }
    for (const std::string& device : DeviceNames()) {
        names.push_back(device);
    }
    if (linked) {
        for (const std::string& climbing : ClimbingLinkNames()) {
            names.push_back(climbing);
        }
    }
    const std::string installed = "installed-sha256=" + ToHex(Sha256Of(kBytes));
    const auto line = [&](const std::string& local) {
        return "E served.gz " + local + " 2 10 sha256=" + ToHex(Sha256Of("served")) + " " +
               installed;
    };
    // Where the climbing names land: each holds the listed bytes.
    const std::vector<std::string> reachable = {"evil", "a/evil", "a/b/evil", "outside/evil", "x"};
    for (const bool present : {false, true}) {
        for (const std::string& place : reachable) {
            if (present) {
                root.Write(place, kBytes);
            } else {
                fs::remove(fs::path(root.Path() + place));
            }
        }
        for (const std::string& hostile : names) {
            const std::string name = Resolve(hostile);
            SCOPED_TRACE(std::string(present ? "present" : "absent") + ", name " + Printable(name));
            const std::vector<std::string> list = {"HEADER", line(name)};
            const std::vector<InstallMismatch> found = FindInstallMismatches(list, appDir);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].localName, name);
            // A name that only opens with a separator is below AppDir, which goes in front of
            // it: looked for there, it is missing, whatever lies where it points from the root.
            const bool leadingSeparatorOnly = (name[0] == '\\' || name[0] == '/') &&
                                              name.find(':') == std::string::npos &&
                                              name.find("NUL") == std::string::npos;
            EXPECT_EQ(found[0].kind, leadingSeparatorOnly ? InstallMismatch::Kind::Missing
                                                          : InstallMismatch::Kind::Refused);
            EXPECT_FALSE(InstalledFileMatches(list[1], appDir));
        }
    }

    // Names inside are checked as ever, through the owner's link too.
    root.Write("a/b/game/data/good.dat", kBytes);
    root.Write("outside/linked.dat", kBytes);
    std::vector<std::string> list = {"HEADER", line("data\\good.dat"), line("data\\gone.dat")};
    if (linked) {
        list.push_back(line("link\\linked.dat"));
    }
    const std::vector<InstallMismatch> found = FindInstallMismatches(list, appDir);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].localName, "data\\gone.dat");
    EXPECT_EQ(found[0].kind, InstallMismatch::Kind::Missing);
}

}  // namespace
}  // namespace orvane::update
