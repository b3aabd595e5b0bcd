/*
 * Turns a folder holding a game build into the folder that players are served: compressed, plain
 * and packaged files, chunks for delta updates, and the update list with its optional signature
 * and news page. Publish drives it: it reads the previous list, walks the build, plans the
 * entries, writes them into a staging folder, gives each a version by comparing digests with the
 * previous list, and writes the list last. PlannedEntry carries the state, filled in step by step,
 * so the order of the calls matters. The output folder is replaced once the staging folder is
 * complete; an error before that removes the staging folder.
 */
#include "update/publish.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <map>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "platform/ascii.h"
#include "platform/error.h"
#include "update/chunk_folder.h"
#include "update/digest.h"
#include "update/entry_bounds.h"
#include "update/entry_digests.h"
#include "update/list_line.h"
#include "update/package.h"
#include "update/package_writer.h"
#include "update/publish_gzip.h"
#include "update/publish_names.h"
#include "update/removed_files.h"
#include "update/signed_list.h"

namespace orvane::update {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kCopyChunk = 1024 * 1024;  // files are streamed in pieces this large
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kGzipSuffix = ".gz";
constexpr std::string_view kPackagePrefix = "__package";
constexpr std::string_view kPackageSuffix = ".pak";

// Files of the patcher itself in the game directory. A compressed file is first downloaded
// into the game directory under its served name, so that name must never be one of these.
constexpr std::array<std::string_view, 9> kPatcherFiles = {
    "update2.dat",   "update3.dat",  "isp0.dat",     "isp1.dat",        "bulletin.htm",
    "FtpConfig.ini", "PlayGate.exe", "PlayGate.tmp", "PlayGate.exe.tmp"};
// The patcher's own lists cannot be game files: it writes update2.dat itself and caches
// update3.dat under that name.
constexpr std::array<std::string_view, 2> kListFiles = {"update2.dat", "update3.dat"};

// The way through u8string keeps the text UTF-8 on each system; path::string would give the native
// narrow encoding, which on Windows is a code page. PathOfUtf8 is the way back.
std::string Utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path PathOfUtf8(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

// A path for a message, with the system's own separators throughout.
std::string Quoted(fs::path path) {
    // The path is taken by value because make_preferred changes it in place.
    return "\"" + Utf8Of(path.make_preferred()) + "\"";
}

// The folded form serves as a key for comparing names. What is written to the list keeps its own
// case.
std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        c = FoldNameByte(c);
    }
    return folded;
}

// Whether `path` is `root` or below it; both canonical.
bool IsWithin(const fs::path& path, const fs::path& root) {
    // Comparing component by component, not as text, keeps "/srv/build2" from counting as inside
    // "/srv/build". The end test stands before the dereference, as the path may have fewer
    // components than the root.
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) {
            continue;  // the trailing empty name of a root that ends in a separator
        }
        if (p == path.end() || *p != *r) {
            return false;
        }
    }
    return true;
}

// --- the game build -------------------------------------------------------------------------

struct SourceFile {
    fs::path path;           // on disk
    std::string sourcePath;  // UTF-8, '/' between folders, relative to SRC
    std::string localName;   // code page, '\' between folders
    std::uintmax_t size = 0;
};

// Collects the regular files of the build with their two names, and raises at the first thing that
// cannot be published instead of leaving it out. It keeps a reference to the options, which must
// outlive it, and Walk moves the result out, so an object serves for one walk.
class TreeWalker {
public:
    TreeWalker(const PublishOptions& options, fs::path canonicalRoot)
        : m_options(options), m_root(std::move(canonicalRoot)) {}

    std::vector<SourceFile> Walk() {
        // The stack holds the resolved folders from the root down to the one being listed.
        // Starting it with the root catches a link that leads back to the top of the build.
        std::vector<fs::path> stack{m_root};
        WalkFolder(m_options.source, "", "", stack);
        return std::move(m_files);
    }

private:
    std::string Shown(const std::string& sourcePath) const {
        return Quoted(m_options.source / PathOfUtf8(sourcePath));
    }

    void WalkFolder(const fs::path& folder, const std::string& sourcePrefix,
                    const std::string& localPrefix, std::vector<fs::path>& stack) {
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        const fs::directory_iterator end;
        // The error_code forms do not throw. A failure in opening or advancing ends the loop, and
        // the test after it raises, so a half-listed folder is not taken for a complete one.
        for (; !ec && it != end; it.increment(ec)) {
            const fs::path& entry = it->path();
            const std::string name = Utf8Of(entry.filename());
            const std::string sourcePath = sourcePrefix + name;
            const std::optional<std::string> codePage = m_options.toCodePage(name);
            if (!codePage) {
                throw Error(Shown(sourcePath) + ": the name cannot be written in code page " +
                            m_options.codePageName + ", which the players' update list uses");
            }
            if (const auto problem = ComponentProblem(name, *codePage)) {
                throw Error(Shown(sourcePath) + ": the name " + *problem);
            }
            const std::string localName = localPrefix + *codePage;
            // Links are followed only while they stay inside the build: a file that resolves
            // elsewhere would publish something the operator never put there.
            std::error_code resolveError;
            const fs::path resolved = fs::canonical(entry, resolveError);
            if (resolveError) {
                throw Error(Shown(sourcePath) +
                            " cannot be resolved (a link to nothing?): " + resolveError.message());
            }
            if (!IsWithin(resolved, m_root)) {
                throw Error(Shown(sourcePath) + " is reached through a link to " +
                            Quoted(resolved) + ", outside " + Quoted(m_options.source));
            }
            std::error_code statusError;
            const fs::file_status status = fs::status(resolved, statusError);
            if (statusError) {
                throw Error(Shown(sourcePath) + " cannot be examined: " + statusError.message());
            }
            if (fs::is_directory(status)) {
                // Only the folders now being walked are compared, so two links to the same folder
                // side by side are allowed and its files are published under both names. A link to
                // a folder on the stack would recurse without end.
                if (std::find(stack.begin(), stack.end(), resolved) != stack.end()) {
                    throw Error(Shown(sourcePath) +
                                " is a link to a folder that contains it, which never ends");
                }
                stack.push_back(resolved);
                // The walk goes on with the entry's own path, not the resolved one, so names come
                // from where the link stands in the build.
                WalkFolder(entry, sourcePath + "/", localName + "\\", stack);
                stack.pop_back();
            } else if (fs::is_regular_file(status)) {
                std::error_code sizeError;
                const std::uintmax_t size = fs::file_size(resolved, sizeError);
                if (sizeError) {
                    throw Error(Shown(sourcePath) + " cannot be read: " + sizeError.message());
                }
                // The size noted here is the reference for the rest of the run: Plan fills
                // packages by it, and StreamFile raises when the bytes read later do not add up to
                // it.
                m_files.push_back(SourceFile{entry, sourcePath, localName, size});
            } else {
                throw Error(Shown(sourcePath) + " is neither a file nor a folder");
            }
        }
        if (ec) {
            throw Error("cannot list the folder " + Quoted(folder) + ": " + ec.message());
        }
    }

    const PublishOptions& m_options;
    fs::path m_root;
    std::vector<SourceFile> m_files;
};

// A serial as a header field writes it: decimal digits, at most kMaxSerial.
std::optional<std::uint64_t> ParseSerialNumber(std::string_view text) {
    // The limit of 19 digits comes before the conversion because stoull throws when a value does
    // not fit. The largest 19-digit number, 9999999999999999999, is still below 2^64, so what
    // passes converts, and the comparison with kMaxSerial decides.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != text.npos)
        return std::nullopt;
    const std::uint64_t value = std::stoull(std::string(text));
    return value <= kMaxSerial ? std::optional<std::uint64_t>(value) : std::nullopt;
}

// --- the previous list ----------------------------------------------------------------------

struct PreviousEntry {
    std::string localName;
    std::string version;
    std::string installedDigest;  // hex; empty when the line carries none
};

// What a new publication needs to know of the one before it: versions and digests to recognise
// unchanged files, the highest version and serial given so far, the chunk indexes to keep, and the
// files that may have to be removed. Without a previous list it stays empty, and the steps that
// use it treat each file as new.
struct PreviousList {
    std::unordered_map<std::string, PreviousEntry> byFoldedName;  // the first line wins
    std::optional<std::string> highest;
    // The highest serial given so far: a signed list's, or the one an unsigned list carries on.
    std::optional<std::uint64_t> serial;
    bool isSigned = false;                   // the list has a signed header
    std::vector<Sha256Digest> chunkIndexes;  // named by its lines, in order
    // What it installed with a digest ("E" and "O" files, package members), in its order,
    // and the removed files its header carries: the next publication's removals.
    std::vector<MemberDigest> installedFiles;
    std::vector<MemberDigest> removedFiles;
};

// Versions are ordered by CompareVersions and not as text. An equal version leaves the stored one
// as it is.
void RaiseHighest(std::optional<std::string>& highest, std::string_view version) {
    if (!highest || CompareVersions(version, *highest) > 0) {
        highest = std::string(version);
    }
}

PreviousList ReadPreviousList(const fs::path& path) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        throw Error("cannot read the previous list " + Quoted(path) + ": " + ec.message());
    }
    // Checked before the string is allocated, so a wrong path to some huge file does not take that
    // much memory.
    if (size > kMaxPreviousListSize) {
        throw Error("the previous list " + Quoted(path) + " is larger than " +
                    std::to_string(kMaxPreviousListSize) + " bytes; it is no update list");
    }
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    // A file that has become shorter since its size was taken makes the read fail, so a cut-off
    // list is not parsed as a whole one.
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        throw Error("cannot read the previous list " + Quoted(path));
    }
    const std::vector<std::string> lines = SplitLines(text);
    PreviousList list;
    // Our header fields may stand after others (a signed list's serial and expiry).
    if (!lines.empty()) {
        if (const std::optional<SignedListHeader> header = ParseSignedListHeader(lines[0])) {
            list.serial = header->serial;
            list.isSigned = true;
        }
        // Fields count only from the list's own header word onwards; the same prefix in front of
        // it is ignored. ListText therefore writes that word before the highest version, the
        // carried serial and the removed files.
        bool ours = false;
        // One pass: the header holds a field for each removed file.
        const std::string_view header = lines[0];
        std::size_t at = 0;
        while (at < header.size()) {
            const std::size_t start = header.find_first_not_of(' ', at);
            if (start == std::string_view::npos) {
                break;
            }
            // When no further blank follows, find gives npos and min turns it into the header's
            // size, so the last field is read whole and the loop ends.
            at = std::min(header.find(' ', start), header.size());
            const std::string_view field = header.substr(start, at - start);
            ours = ours || field == kListHeaderWord;
            if (ours && field.substr(0, kHighestPrefix.size()) == kHighestPrefix &&
                field.size() > kHighestPrefix.size()) {
                RaiseHighest(list.highest, field.substr(kHighestPrefix.size()));
            }
            if (ours && field.substr(0, kSerialPrefix.size()) == kSerialPrefix) {
                const std::optional<std::uint64_t> serial =
                    ParseSerialNumber(field.substr(kSerialPrefix.size()));
                // A damaged serial stops the publication instead of counting as absent: without it
                // NextSerial could hand out a serial that players already have, or a lower one.
                if (!serial) {
                    throw Error("the previous list " + Quoted(path) + " carries a damaged " +
                                std::string(kSerialPrefix) +
                                " field; give the serial with "
                                "--serial N (above the one players have)");
                }
                // A header can carry a signed serial and a carried one; the higher wins. With 7
                // and 9, the next signed list gets 10.
                list.serial = std::max(list.serial.value_or(0), *serial);
            }
        }
        if (ours) {
            list.removedFiles = ParseRemovedFiles(header);
        }
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (FieldView(1, line).empty()) {
            continue;  // an empty line or blanks only
        }
        // Asking for the fifth field checks the four before it as well, since fields are counted
        // from the left.
        if (FieldView(5, line).empty()) {
            throw Error("the previous list " + Quoted(path) + ", line " + std::to_string(i + 1) +
                        ", is not of the form TYPE REMOTE LOCAL VERSION SIZE");
        }
        PreviousEntry entry{GetField(3, line), GetField(4, line), ""};
        const std::string_view installed = FieldView(7, line);
        if (installed.substr(0, kInstalledDigestField.size()) == kInstalledDigestField &&
            IsHexDigest(installed.substr(kInstalledDigestField.size()))) {
            entry.installedDigest = std::string(installed.substr(kInstalledDigestField.size()));
        }  // otherwise a list from elsewhere: the file counts as changed
        if (const std::optional<Sha256Digest> index = ChunkIndexOfLine(line)) {
            list.chunkIndexes.push_back(*index);
        }
        const std::string_view type = FieldView(1, line);
        // The name of a package is not noted as an installed file, its members are. If their
        // digests cannot be had from the line, the package adds nothing, and none of its members
        // will be listed for removal.
        if (type == "C" || type == "c") {
            if (const auto members = PackageMemberDigests(line)) {
                list.installedFiles.insert(list.installedFiles.end(), members->begin(),
                                           members->end());
            }
        } else if (const std::optional<Sha256Digest> digest =
                       ParseSha256Hex(entry.installedDigest)) {
            list.installedFiles.push_back({entry.localName, *digest});
        }
        // Lines raise the highest version too, so a header that lacks the field, or gives a lower
        // version than some line, does not pull the next version down.
        RaiseHighest(list.highest, entry.version);
        // The key is computed from the entry before emplace moves the entry into the map. For a
        // name that is already there, emplace keeps the earlier entry.
        list.byFoldedName.emplace(Folded(entry.localName), std::move(entry));
    }
    return list;
}

// --- the plan -------------------------------------------------------------------------------

struct PlannedEntry {
    // 'E' is a single file served compressed, 'O' a single file served as it is, 'C' a compressed
    // package of several files. The value is not final after Plan: WriteEntry can turn 'E' into
    // 'O', so what depends on the type of a single file must come after it.
    char type = 'E';
    std::string localName;
    std::string remoteName;
    // These pointers lead into the vector of source files that Publish holds. That vector must not
    // be sorted, extended or destroyed while entries are in use.
    std::vector<const SourceFile*> members;   // one for "E" and "O", the members for "C"
    std::string packageFolder;                // "C": the folder of SRC it bundles (UTF-8)
    std::string installedDigest;              // of the file as installed (a package: its bytes)
    std::vector<Sha256Digest> memberDigests;  // "C": of each member as installed, in order
    std::string servedDigest;                 // of the file as served
    std::uintmax_t servedSize = 0;
    std::uintmax_t installedSize = 0;  // of the file as installed (a package: its bytes)
    std::string version;
    std::string chunkIndex;  // hex digest of its chunk index; empty when it was not cut
};

struct PackageFolder {
    std::string sourcePath;  // UTF-8 with '/', "" for the root of the build
    std::string localName;   // code page with '\', "" for the root
};

std::string NormalizedFolder(std::string_view given) {
    std::string folder(given);
    std::replace(folder.begin(), folder.end(), '\\', '/');
    while (folder.size() >= 2 && folder.compare(0, 2, "./") == 0) {
        folder.erase(0, 2);
    }
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    return folder == "." ? std::string() : folder;
}

PackageFolder ResolvePackageFolder(const PublishOptions& options, std::string_view given) {
    const std::string folder = NormalizedFolder(given);
    PackageFolder result{folder, ""};
    std::size_t start = 0;
    // The folder name is converted component by component, as code page names are joined with '\'
    // and messages use '/'. For the root the loop makes no pass and localName stays empty. An
    // empty part, as in "a//b", raises.
    while (start < folder.size()) {
        const std::size_t slash = std::min(folder.find('/', start), folder.size());
        const std::string component = folder.substr(start, slash - start);
        if (component.empty() || component == "." || component == "..") {
            throw Error("--package " + std::string(given) +
                        ": give a folder below the game build, without '.' or '..' parts");
        }
        const std::optional<std::string> codePage = options.toCodePage(component);
        if (!codePage) {
            throw Error("--package " + std::string(given) +
                        ": the name cannot be written in code page " + options.codePageName);
        }
        result.localName += (result.localName.empty() ? "" : "\\") + *codePage;
        start = slash + 1;
    }
    std::error_code ec;
    if (!fs::is_directory(options.source / PathOfUtf8(folder), ec)) {
        throw Error("--package " + std::string(given) + ": no such folder in " +
                    Quoted(options.source));
    }
    return result;
}

bool IsBelowFolder(std::string_view sourcePath, std::string_view folder) {
    if (folder.empty()) {
        return true;
    }
    // The length is tested before the character at that position is read, and the separator keeps
    // "database/x" out of the folder "data". Case is ignored for ASCII letters only.
    return sourcePath.size() > folder.size() && sourcePath[folder.size()] == '/' &&
           platform::EqualsIgnoringAsciiCase(sourcePath.substr(0, folder.size()), folder);
}

// Sorts the files into entries in two passes: the first gives each file its own entry or assigns
// it to a package folder, the second fills packages from what each folder collected. Digests,
// sizes and served names are still empty afterwards. Files are expected in name order, because
// packages are filled in the order given.
std::vector<PlannedEntry> Plan(const PublishOptions& options, const std::vector<SourceFile>& files,
                               std::vector<std::string>& notes) {
    std::vector<PackageFolder> folders;
    for (const std::string& given : options.packageDirs) {
        folders.push_back(ResolvePackageFolder(options, given));
    }
    std::vector<PlannedEntry> entries;
    // An ordered map, so folders are handled in the order of the options. A folder that receives
    // no file has no key here and makes no package.
    std::map<std::size_t, std::vector<const SourceFile*>> packaged;  // by folder index
    for (const SourceFile& file : files) {
        const bool launcher = IsLauncherPath(file.sourcePath);
        const bool plain = std::any_of(
            options.plainPatterns.begin(), options.plainPatterns.end(),
            [&](const std::string& pattern) { return MatchesPattern(pattern, file.sourcePath); });
        // The deepest package folder holding the file takes it; the launcher and plain files
        // are served on their own.
        std::optional<std::size_t> folder;
        for (std::size_t i = 0; i < folders.size() && !launcher && !plain; ++i) {
            // Only a strictly longer path displaces the folder chosen so far. With "data" and
            // "data/ui" given, "data/ui/a.txt" goes to "data/ui" in either order; if a folder is
            // given twice, the first takes the files.
            if (IsBelowFolder(file.sourcePath, folders[i].sourcePath) &&
                (!folder || folders[i].sourcePath.size() > folders[*folder].sourcePath.size())) {
                folder = i;
            }
        }
        if (folder) {
            packaged[*folder].push_back(&file);
            continue;
        }
        PlannedEntry entry;
        entry.type = plain ? 'O' : 'E';
        // The launcher gets a fixed name in the list, whatever path it has in the build.
        // CheckLocalNames later finds a second file that ends up with the same name.
        entry.localName = launcher ? std::string(kLauncherLocalName) : file.localName;
        entry.members.push_back(&file);
        entries.push_back(std::move(entry));
    }
    // Packages are decoded in memory over HTTP: none larger than the patcher allows there.
    const std::uintmax_t packageLimit =
        std::min<std::uintmax_t>(static_cast<std::uintmax_t>(kMaxPackageSize), options.memoryLimit);
    for (auto& [index, candidates] : packaged) {
        const PackageFolder& folder = folders[index];
        std::vector<const SourceFile*> members;
        for (const SourceFile* file : candidates) {
            // The directory is counted in, so a file that passes fits into a package of its own.
            // The filling loop below relies on this to get ahead: it always takes at least one
            // member.
            if (file->size + kPackageDirectorySize <= packageLimit) {
                members.push_back(file);
                continue;
            }
            notes.push_back(Quoted(options.source / PathOfUtf8(file->sourcePath)) +
                            " is published on its own: with " + std::to_string(file->size) +
                            " bytes it is too large for a package");
            PlannedEntry entry;
            entry.localName = file->localName;
            entry.members.push_back(file);
            entries.push_back(std::move(entry));
        }
        int number = 0;
        std::size_t first = 0;
        while (first < members.size()) {
            // Members in name order, up to 100 and up to the package limit.
            std::uintmax_t bytes = kPackageDirectorySize;
            std::size_t last = first;
            while (last < members.size() && last - first < kMaxPackageMembers) {
                const SourceFile& member = *members[last];
                try {
                    CheckMemberName(member.localName);
                } catch (const Error& e) {
                    throw Error(Quoted(options.source / PathOfUtf8(member.sourcePath)) +
                                " cannot go into a package: " + e.what());
                }
                if (bytes + member.size > packageLimit) {
                    break;  // never the first member: each fits alone (above)
                }
                bytes += member.size;
                ++last;
            }
            PlannedEntry entry;
            entry.type = 'C';
            entry.packageFolder = folder.sourcePath;
            // The number restarts at 1 in each folder, and the folder's name in front keeps
            // packages of different folders apart: "data\__package1.pak" and "data\__package2.pak"
            // for "data", "__package1.pak" for the root.
            entry.localName = (folder.localName.empty() ? "" : folder.localName + "\\") +
                              std::string(kPackagePrefix) + std::to_string(++number) +
                              std::string(kPackageSuffix);
            entry.members.assign(members.begin() + static_cast<std::ptrdiff_t>(first),
                                 members.begin() + static_cast<std::ptrdiff_t>(last));
            entries.push_back(std::move(entry));
            first = last;
        }
    }
    // Sorted by bytes, not by locale, so the order is the same on each machine. It also decides
    // the order of the lines in the list.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const PlannedEntry& a, const PlannedEntry& b) { return a.localName < b.localName; });
    return entries;
}

std::string Describe(const PublishOptions& options, const PlannedEntry& entry) {
    if (entry.type == 'C') {
        // The list's name is in the players' code page; the operator reads the folder's.
        const std::size_t slash = entry.localName.rfind('\\');
        return "the package " + entry.localName.substr(slash == std::string::npos ? 0 : slash + 1) +
               " of " + Quoted(options.source / PathOfUtf8(entry.packageFolder));
    }
    return Quoted(options.source / PathOfUtf8(entry.members.front()->sourcePath));
}

// Local names the patcher would confuse: two that match (the players' file systems hold one
// of them), and the patcher's own lists.
void CheckLocalNames(const PublishOptions& options, const std::vector<PlannedEntry>& entries) {
    // The pointers refer to elements of the entries vector and are used for messages that name
    // both sides of a clash. They hold as long as the vector is not changed.
    std::unordered_map<std::string, const PlannedEntry*> locals;
    for (const PlannedEntry& entry : entries) {
        if (const auto problem = LocalNameProblem(entry.localName)) {
            throw Error(Describe(options, entry) + ": its name in the update list " + *problem);
        }
        const std::string folded = Folded(entry.localName);
        for (const std::string_view list : kListFiles) {
            if (folded == Folded(list)) {
                throw Error(Describe(options, entry) + " is the patcher's own " +
                            std::string(list) + "; remove it from the build");
            }
        }
        // emplace does not overwrite: when the folded name is taken, the iterator gives the
        // earlier entry. "Data\a.txt" and "data\A.TXT" clash here although the build's own file
        // system may hold both.
        const auto [it, added] = locals.emplace(folded, &entry);
        if (!added) {
            const bool sameBytes = it->second->localName == entry.localName;
            throw Error(Describe(options, *it->second) + " and " + Describe(options, entry) +
                        (sameBytes ? " have the same name in the update list"
                                   : " have the same name on the players' systems, which do "
                                     "not tell upper and lower case apart"));
        }
    }
}

// Served names the patcher would confuse: one used twice (servers may not tell case apart
// either), the update list's or news page's, and a compressed file's served name that is
// also a file of the game directory (the patcher downloads it there under that name and
// deletes it after decoding).
void CheckRemoteNames(const PublishOptions& options, const std::vector<PlannedEntry>& entries) {
    std::unordered_set<std::string> rootNames;
    for (const std::string_view name : kPatcherFiles) {
        rootNames.insert(Folded(name));
    }
    for (const PlannedEntry& entry : entries) {
        // A local name without a backslash lies directly in the game directory; names in
        // subfolders cannot collide with a download there.
        if (entry.localName.find('\\') == std::string::npos) {
            rootNames.insert(Folded(entry.localName));
        }
    }
    std::unordered_map<std::string, const PlannedEntry*> remotes;
    for (const PlannedEntry& entry : entries) {
        // This check needs final served names, and these depend on the type WriteEntry settles, so
        // it cannot move up beside CheckLocalNames.
        const std::string folded = Folded(entry.remoteName);
        if (folded == Folded(kServerListName) || folded == Folded(kBulletinName) ||
            folded == Folded(kSignatureName)) {
            throw Error(Describe(options, entry) + " would be served as " + entry.remoteName +
                        ", the name of the update list, its signature or the news page; "
                        "remove it from the build "
                        "or give the news page with --bulletin");
        }
        if (folded == Folded(kChunkFolderName)) {
            throw Error(Describe(options, entry) + " would be served as " + entry.remoteName +
                        ", the name of the folder of chunks for delta updates; rename it or "
                        "remove it from the build");
        }
        if (entry.type != 'O' && rootNames.count(folded) != 0) {
            throw Error(Describe(options, entry) + " would be served as " + entry.remoteName +
                        ", which is also the name of a file in the game directory");
        }
        const auto [it, added] = remotes.emplace(folded, &entry);
        if (!added) {
            throw Error(Describe(options, *it->second) + " and " + Describe(options, entry) +
                        " would both be served as " + entry.remoteName);
        }
    }
}

// --- writing --------------------------------------------------------------------------------

// Streams one source file into `sink`, checking that it still has the size it was found with.
template <typename Sink>
void StreamFile(const PublishOptions& options, const SourceFile& file, Sink&& sink) {
    const std::string shown = Quoted(options.source / PathOfUtf8(file.sourcePath));
    std::ifstream in(file.path, std::ios::binary);
    if (!in) {
        throw Error(shown + " cannot be read; check its permissions");
    }
    std::string buffer(kCopyChunk, '\0');
    std::uintmax_t total = 0;
    while (in) {
        // A short last piece sets both eof and fail, so gcount and not the stream's state says how
        // much arrived. A file of exactly 1 MiB takes a second pass that reads nothing and sets
        // eof, which the test after the loop requires.
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        if (got > 0) {
            sink(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
            total += static_cast<std::uintmax_t>(got);
        }
        if (options.checkpoint) {
            options.checkpoint();  // may raise to stop: the caller cleans up
        }
    }
    if (in.bad() || !in.eof()) {
        throw Error(shown + " cannot be read");
    }
    if (total != file.size) {
        throw Error(shown + " changed while it was published; publish again");
    }
}

void CloseWritten(std::ofstream& out, const fs::path& path) {
    // Buffered bytes may reach the disk only at close, so a full disk can show first here. The
    // destructor would hide that failure.
    out.close();
    if (!out) {
        throw Error("cannot write " + Quoted(path) + " (is the disk full?)");
    }
}

std::ofstream CreateOutput(const fs::path& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw Error("cannot create " + Quoted(path));
    }
    return out;
}

// Writes the plain copy of a single file; returns its digest.
std::string WritePlain(const PublishOptions& options, const SourceFile& file,
                       const fs::path& target) {
    std::ofstream out = CreateOutput(target);
    Sha256 digest;
    StreamFile(options, file, [&](std::string_view bytes) {
        digest.Update(bytes);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
            throw Error("cannot write " + Quoted(target) + " (is the disk full?)");
        }
    });
    CloseWritten(out, target);
    return digest.HexDigest();
}

// Writes an entry's served form to `target` and settles its type: a file that compression
// does not make smaller is served plain.
void WriteEntry(const PublishOptions& options, const fs::path& target, PlannedEntry& entry) {
    const SourceFile& first = *entry.members.front();
    if (entry.type == 'O') {
        // Both digests and both sizes are equal for a plain file, as players install the bytes
        // they download.
        entry.installedDigest = entry.servedDigest = WritePlain(options, first, target);
        entry.servedSize = entry.installedSize = first.size;
        return;
    }
    std::ofstream out = CreateOutput(target);
    // Two digests run side by side: digest over the bytes before compression, which is what gets
    // installed, and served over the compressed output, which the writer feeds itself.
    Sha256 digest;
    Sha256 served;
    GzipMemberWriter gzip(out, &served);
    auto sink = [&](std::string_view bytes) {
        digest.Update(bytes);
        gzip.Write(bytes);
    };
    if (entry.type == 'C') {
        std::vector<PackageEntry> records;
        std::int64_t offset = 0;
        entry.memberDigests.clear();
        for (const SourceFile* member : entry.members) {
            Sha256 memberDigest;
            StreamFile(options, *member, [&](std::string_view bytes) {
                memberDigest.Update(bytes);
                sink(bytes);
            });
            entry.memberDigests.push_back(memberDigest.Final());
            PackageEntry record;
            // The narrowing casts hold because Plan kept each package within kMaxPackageSize, the
            // largest signed 32-bit value, and CheckMemberName limits names to 80 bytes. Members
            // of 600 and 400 bytes get the offsets 0 to 600 and 600 to 1000, so one record's end
            // is the next one's start.
            record.startOffset = static_cast<std::int32_t>(offset);
            offset += static_cast<std::int64_t>(member->size);
            record.endOffset = static_cast<std::int32_t>(offset);
            record.nameLength = static_cast<std::uint8_t>(member->localName.size());
            record.nameField = member->localName;
            records.push_back(std::move(record));
        }
        // The directory passes through the same sink, so it is part of the package's digest and of
        // the compressed stream. It must follow the last member, as readers look for it in the
        // last 8989 bytes.
        sink(EncodePackageDirectory(static_cast<std::int32_t>(records.size()), records));
        entry.installedSize = static_cast<std::uintmax_t>(offset) + kPackageDirectorySize;
    } else {
        StreamFile(options, first, sink);
        entry.installedSize = first.size;
    }
    // A gzip member ends with a checksum and length, so the stream has to be finished before the
    // file is closed and before the served digest and size are read.
    gzip.Finish();
    CloseWritten(out, target);
    entry.installedDigest = digest.HexDigest();
    entry.servedDigest = served.HexDigest();
    entry.servedSize = gzip.BytesOut();
    // An empty file always ends here, since gzip's header and trailer alone take more than its 0
    // bytes. Packages stay compressed whatever their size.
    if (entry.type == 'E' && entry.servedSize >= first.size) {
        entry.type = 'O';
        entry.servedDigest = entry.installedDigest;
        // The file is read a second time and the compressed attempt is overwritten. Comparing the
        // digests makes sure that both passes saw the same content, even if the size did not
        // change.
        if (WritePlain(options, first, target) != entry.installedDigest) {
            throw Error(Quoted(options.source / PathOfUtf8(first.sourcePath)) +
                        " changed while it was published; publish again");
        }
        entry.servedSize = first.size;
    }
}

// Copies the news page; the SHA-256 of the bytes copied.
Sha256Digest CopyBulletin(const fs::path& from, const fs::path& to) {
    Sha256 digest;
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        throw Error("cannot read the news page " + Quoted(from));
    }
    std::ofstream out = CreateOutput(to);
    std::string buffer(kCopyChunk, '\0');
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (in.gcount() > 0 && !out.write(buffer.data(), in.gcount())) {
            throw Error("cannot write " + Quoted(to) + " (is the disk full?)");
        }
        digest.Update(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        throw Error("cannot read the news page " + Quoted(from));
    }
    CloseWritten(out, to);
    return digest.Final();
}

// --- the output folder ----------------------------------------------------------------------

// The chunk folder of OUT goes with OUT, so it too may hold only chunks and indexes.
void CheckChunkFolder(const fs::path& output, const fs::path& folder) {
    std::error_code ec;
    // The loop's own error code also receives a failed is_regular_file, so the test after the loop
    // may report that as a listing error.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || !IsChunkFolderFileName(Utf8Of(it->path().filename()))) {
            throw Error(Quoted(output) + " holds " + Quoted(it->path()) +
                        ", which is not part of an earlier publication; publishing replaces the "
                        "whole folder, so move it away or choose another folder");
        }
    }
    if (ec) {
        throw Error("cannot list the folder " + Quoted(folder) + ": " + ec.message());
    }
}

// OUT is replaced as a whole, so it may only hold what an earlier publication put there.
void CheckOutputFolder(const fs::path& output) {
    std::error_code ec;
    // symlink_status looks at the link itself, so an output path that is a link, even one to a
    // folder, is refused by the next test and not replaced.
    const fs::file_status status = fs::symlink_status(output, ec);
    if (ec || !fs::exists(status)) {
        return;
    }
    if (!fs::is_directory(status)) {
        throw Error(Quoted(output) + " exists and is not a folder");
    }
    // The fixed names are accepted even without a list. The other names have to be found in the
    // served-name field of the old list, so a folder with unknown files and no list raises, while
    // an empty folder passes.
    std::unordered_set<std::string> published{Folded(kServerListName), Folded(kBulletinName),
                                              Folded(kSignatureName)};
    const fs::path list = output / std::string(kServerListName);
    const bool hasList = fs::is_regular_file(list, ec);
    if (hasList) {
        std::ifstream in(list, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::vector<std::string> lines = SplitLines(text);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            published.insert(Folded(FieldView(2, lines[i])));
        }
    }
    for (fs::directory_iterator it(output, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = Utf8Of(it->path().filename());
        if (name == kChunkFolderName && it->is_directory(ec)) {
            CheckChunkFolder(output, it->path());  // an earlier publication's chunks
            continue;
        }
        if (!it->is_regular_file(ec) || published.count(Folded(name)) == 0) {
            throw Error(Quoted(output) + " holds " + Quoted(it->path()) +
                        ", which is not part of an earlier publication; publishing replaces the "
                        "whole folder, so move it away or choose another folder");
        }
    }
    if (ec) {
        throw Error("cannot list the folder " + Quoted(output) + ": " + ec.message());
    }
}

// A new folder beside `output`, named after it.
fs::path MakeFolderBeside(const fs::path& output, std::string_view purpose) {
    const fs::path parent = output.parent_path().empty() ? fs::path(".") : output.parent_path();
    std::error_code ec;
    if (!fs::is_directory(parent, ec)) {
        throw Error("the folder " + Quoted(parent) + " that should hold " + Quoted(output) +
                    " does not exist");
    }
    for (int n = 1; n < 10000; ++n) {
        const fs::path candidate = parent / ("." + Utf8Of(output.filename()) + "." +
                                             std::string(purpose) + "-" + std::to_string(n));
        // When the folder is already there, create_directory returns false without an error, and
        // the next number is tried. Creating it, instead of asking whether it exists, also keeps
        // two runs from taking the same name.
        if (fs::create_directory(candidate, ec)) {
            return candidate;
        }
        if (ec) {
            throw Error("cannot create a folder beside " + Quoted(output) + ": " + ec.message());
        }
    }
    throw Error("cannot create a folder beside " + Quoted(output));
}

// Replaces `output` (if any) by the complete `staged` folder.
void ReplaceFolder(const fs::path& staged, const fs::path& output) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(output, ec))) {
        fs::rename(staged, output, ec);
        if (ec) {
            throw Error("cannot rename " + Quoted(staged) + " to " + Quoted(output) + ": " +
                        ec.message());
        }
        return;
    }
    const fs::path old = MakeFolderBeside(output, "old");
    // The folder was made to claim a free name; it is removed again so that the rename finds
    // nothing in its place.
    fs::remove(old, ec);
    fs::rename(output, old, ec);
    if (ec) {
        throw Error("cannot move the earlier publication " + Quoted(output) +
                    " aside: " + ec.message() + " (is a server holding a file of it open?)");
    }
    fs::rename(staged, output, ec);
    if (ec) {
        // A separate error code keeps the reason of the failed rename for the message while the
        // earlier publication is moved back under its name.
        std::error_code back;
        fs::rename(old, output, back);
        throw Error("cannot rename " + Quoted(staged) + " to " + Quoted(output) + ": " +
                    ec.message());
    }
    fs::remove_all(old, ec);  // the earlier publication; a leftover harms nothing
}

// --- chunks for delta updates ----------------------------------------------------------------

// Players may still have the previous publication's files, so its chunks and indexes stay
// served beside the new ones; anything older goes with the folder it was in.
void KeepPreviousChunks(const PreviousList& previous, const fs::path& earlier,
                        ChunkFolderWriter& chunks) {
    std::error_code ec;
    if (!fs::is_directory(earlier, ec)) {
        return;
    }
    for (const Sha256Digest& index : previous.chunkIndexes) {
        chunks.KeepFrom(earlier, index);  // a missing one leaves those players the whole file
    }
}

// Cuts a single file above the threshold into chunks and names its index on the entry.
void CutEntry(const PublishOptions& options, PlannedEntry& entry, ChunkFolderWriter& chunks,
              PublishSummary& summary) {
    const SourceFile& file = *entry.members.front();
    // Runs after WriteEntry, as it compares with the installed digest set there. The size must be
    // strictly above the threshold: with a threshold of 1000, a file of 1000 bytes is not cut. A
    // package is never cut, and without a threshold nothing is.
    if (entry.type == 'C' || !options.chunkAbove || file.size <= *options.chunkAbove) {
        return;
    }
    StreamFile(options, file, [&](std::string_view bytes) { chunks.Write(bytes); });
    const CutFile cut = chunks.End();
    if (ToHex(cut.installedDigest) != entry.installedDigest) {
        throw Error(Quoted(options.source / PathOfUtf8(file.sourcePath)) +
                    " changed while it was published; publish again");
    }
    entry.chunkIndex = ToHex(cut.indexDigest);
    ++summary.chunkedFiles;
}

// The expiry `days` days after `now` (the clock when 0).
std::int64_t ExpiryAfter(std::int64_t now, std::int64_t days) {
    if (now == 0) {
        now = static_cast<std::int64_t>(std::time(nullptr));
    }
    // Bounding the days also keeps the multiplication by 86,400 seconds small. From 1,000,000, an
    // expiry of 30 days gives 1,000,000 + 2,592,000 = 3,592,000.
    if (days < 1 || days > kMaxExpiresDays) {
        throw Error("the expiry must be 1 to " + std::to_string(kMaxExpiresDays) + " days");
    }
    return now + days * 86400;
}

// The serial of this publication when signed (one above the highest given, or --serial), and
// the one an unsigned list carries on: the highest given, so a later signed list goes above.
std::optional<std::uint64_t> NextSerial(const PublishOptions& options,
                                        const PreviousList& previous) {
    // With a previous serial of 7, an unsigned list carries on 7, a signed one gets 8, and a
    // signed one with --serial 7 raises unless force is set. Without a previous serial a signed
    // list starts at 1. Each signed path returns a value, which Publish relies on when it
    // dereferences the result.
    if (!options.signingKey) {
        return previous.serial;
    }
    if (options.serial) {
        if (previous.serial && *options.serial <= *previous.serial && !options.force) {
            throw Error("--serial " + std::to_string(*options.serial) +
                        " is not above the serial " + std::to_string(*previous.serial) +
                        " already published: players who have that one would refuse this list "
                        "(and an equal serial lets the older list back in). Add --force only "
                        "if those players have been told to reset update3.serial");
        }
        return options.serial;
    }
    // Adding one to the highest serial would give a number that ParseSerialNumber refuses when the
    // list is read back.
    if (previous.serial && *previous.serial >= kMaxSerial) {
        throw Error("the previous list's serial " + std::to_string(*previous.serial) +
                    " is the highest there is; sign with a new key and start again at 1");
    }
    return previous.serial ? *previous.serial + 1 : 1;
}

// The files players should delete: what the previous list installed and this one does not,
// in name order, then the removals it carried that are still gone. Carried removals reach
// players who skipped publications; the oldest go first when there are too many.
std::vector<MemberDigest> RemovedFiles(const PreviousList& previous,
                                       const std::vector<PlannedEntry>& entries) {
    // Members are entered under their own names, so a file that moves from a single download into
    // a package, or back, still counts as published and is not listed for deletion.
    std::unordered_set<std::string> published;
    for (const PlannedEntry& entry : entries) {
        if (entry.type == 'C') {
            for (const SourceFile* member : entry.members) {
                published.insert(Folded(member->localName));
            }
        } else {
            published.insert(Folded(entry.localName));
        }
    }
    std::vector<MemberDigest> dropped;
    for (const MemberDigest& file : previous.installedFiles) {
        if (published.count(Folded(file.localName)) == 0) {
            dropped.push_back(file);
        }
    }
    std::stable_sort(
        dropped.begin(), dropped.end(),
        [](const MemberDigest& a, const MemberDigest& b) { return a.localName < b.localName; });
    std::unordered_set<std::string> listed;
    std::vector<MemberDigest> removed;
    // The checks are shared by both sources. A file removed earlier but published again now is
    // left out, a name in both sources is listed once, and because the new removals are added
    // first, the limit cuts off carried ones before them.
    const auto add = [&](const MemberDigest& file) {
        const std::string folded = Folded(file.localName);
        if (removed.size() < kMaxRemovedFiles && published.count(folded) == 0 &&
            listed.insert(folded).second) {
            removed.push_back(file);
        }
    };
    for (const MemberDigest& file : dropped) {
        add(file);
    }
    for (const MemberDigest& file : previous.removedFiles) {
        add(file);
    }
    return removed;
}

// Its counterpart is ReadPreviousList, which takes the first seven fields of a line by position:
// type, served name, local name, version, served size, served digest, installed digest. These must
// keep their places; what follows is found by prefix or by the helper functions. Names go in
// without quoting, so a blank in one would shift the fields after it.
std::string ListText(const std::vector<PlannedEntry>& entries,
                     const std::optional<std::string>& highest,
                     const std::optional<SignedListHeader>& signedHeader,
                     std::optional<std::uint64_t> carriedSerial,
                     const std::optional<Sha256Digest>& bulletinDigest,
                     const std::vector<MemberDigest>& removed) {
    std::string text;
    if (signedHeader) {
        text = FormatSignedListHeader(*signedHeader) + " ";
    }
    text += kListHeaderWord;
    if (highest) {
        text += " " + std::string(kHighestPrefix) + *highest;
    }
    // A signed list has its serial in the signed header, so the separate field is written only for
    // an unsigned one.
    if (!signedHeader && carriedSerial) {
        text += " " + std::string(kSerialPrefix) + std::to_string(*carriedSerial);
    }
    if (bulletinDigest) {
        text += " " + std::string(kBulletinDigestPrefix) + ToHex(*bulletinDigest);
    }
    for (const MemberDigest& file : removed) {
        text += " " + FormatRemovedFileField(file.localName, file.digest);
    }
    text += kCrLf;
    for (const PlannedEntry& entry : entries) {
        text += std::string(1, entry.type) + " " + entry.remoteName + " " + entry.localName + " " +
                entry.version + " " + std::to_string(entry.servedSize) + " " +
                std::string(kServedDigestField) + entry.servedDigest + " " +
                std::string(kInstalledDigestField) + entry.installedDigest + " " +
                std::string(kInstalledSizeField) + std::to_string(entry.installedSize);
        // Member digests and members run in parallel, in the order of the package's records. For a
        // single file memberDigests is empty and no such field is written.
        for (std::size_t i = 0; i < entry.memberDigests.size(); ++i) {
            text +=
                " " + FormatMemberDigestField(entry.members[i]->localName, entry.memberDigests[i]);
        }
        if (!entry.chunkIndex.empty()) {
            text += " " + std::string(kChunkIndexField) + entry.chunkIndex;
        }
        text += kCrLf;
    }
    return text;
}

}  // namespace

// Checks come first and cost little: until the staging folder is made, nothing is written, so a
// refused option, name or serial leaves the disk as it was. From then on the work goes on in the
// staging folder, and the output changes in the last step.
PublishSummary Publish(const PublishOptions& options) {
    std::error_code ec;
    if (!fs::is_directory(options.source, ec)) {
        // The system's reason: nothing there, no access, or a file where the folder should be.
        const std::string why = ec ? ec.message()
                                : fs::exists(options.source, ec)
                                    ? "it is a file"
                                    : std::generic_category().message(ENOENT);
        throw Error("the game build " + Quoted(options.source) + " is not a folder: " + why);
    }
    const fs::path root = fs::canonical(options.source, ec);
    if (ec) {
        throw Error("cannot resolve " + Quoted(options.source) + ": " + ec.message());
    }
    // weakly_canonical also resolves a path whose last parts do not exist yet, as on a first
    // publication.
    const fs::path output = fs::weakly_canonical(fs::absolute(options.output), ec);
    if (ec) {
        throw Error("cannot resolve " + Quoted(options.output) + ": " + ec.message());
    }
    // Both directions matter: an output inside the build would be published with the next run, and
    // a build inside the output would stand in the folder that is replaced.
    if (IsWithin(output, root) || IsWithin(root, output)) {
        throw Error("the output folder " + Quoted(options.output) + " and the game build " +
                    Quoted(options.source) + " must not lie inside each other");
    }
    if (options.bulletin && !fs::is_regular_file(*options.bulletin, ec)) {
        throw Error("the news page " + Quoted(*options.bulletin) + " is not a readable file");
    }
    // Without a previous list, the one in OUT counts: starting the versions afresh over an
    // earlier publication would give changed files versions that players already have.
    std::optional<fs::path> previousPath = options.previous;
    const fs::path listInOutput = options.output / std::string(kServerListName);
    if (!previousPath && fs::is_regular_file(listInOutput, ec)) {
        previousPath = listInOutput;
    }
    PreviousList previous;
    if (previousPath) {
        // The list has to be read now, as the folder it may lie in is replaced at the end.
        previous = ReadPreviousList(*previousPath);
    }
    CheckOutputFolder(options.output);
    const std::optional<std::uint64_t> serial = NextSerial(options, previous);
    if (!options.signingKey && !options.allowUnsigned && previous.isSigned) {
        throw Error("the update list in " + Quoted(previousPath ? *previousPath : options.output) +
                    " is signed; players whose FtpConfig.ini has [TRUST] KEY refuse an unsigned "
                    "list and stay at what they have. Publish with --sign SECRET, or add "
                    "--unsigned if that is what you mean");
    }

    std::vector<SourceFile> files = TreeWalker(options, root).Walk();
    // Folders are listed in no fixed order, so without this sort the same build could be divided
    // into other packages on another machine, and unchanged files would reach players again in
    // changed packages.
    std::stable_sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) {
        return a.localName < b.localName;
    });
    std::vector<std::string> notes;
    std::vector<PlannedEntry> entries = Plan(options, files, notes);
    CheckLocalNames(options, entries);
    for (const PlannedEntry& entry : entries) {
        const SourceFile& first = *entry.members.front();
        if (entry.type != 'C' && first.size > options.memoryLimit) {
            // Rounds up to whole MiB, so the limit in the message is enough: 1,048,576 bytes give
            // 1, and 1,048,577 bytes give 2.
            const std::uintmax_t mib = (first.size + (1u << 20) - 1) >> 20;
            notes.push_back(Quoted(options.source / PathOfUtf8(first.sourcePath)) + " has " +
                            std::to_string(first.size) +
                            " bytes: players who patch over HTTP need [LIMITS] MAXFILEMB=" +
                            std::to_string(mib) + " or more in FtpConfig.ini to install it");
        }
    }
    // One version is worked out for the whole run; the entries that turn out new or changed share
    // it.
    const std::string version = NextVersion(previous.highest, options.versionBase);
    if (!previousPath) {
        notes.push_back("no earlier update3.dat in " + Quoted(options.output) +
                        " and no --previous: versions start anew at " + version +
                        "; if players have an earlier publication installed, give its "
                        "update3.dat with --previous so changed files get higher versions");
    }

    const fs::path staged = MakeFolderBeside(output, "publishing");
    try {
        PublishSummary summary;
        summary.previousList = previousPath;
        summary.notes = notes;
        // Served forms first under numbered names, as a file's served name depends on
        // whether compression made it smaller; renamed once all names are checked.
        // '#' never occurs in a served name, so no file is renamed onto this folder.
        const fs::path parts = staged / "#parts";
        fs::create_directory(parts, ec);
        if (ec) {
            throw Error("cannot create " + Quoted(parts) + ": " + ec.message());
        }
        ChunkFolderWriter chunks(staged / std::string(kChunkFolderName));
        KeepPreviousChunks(previous, output / std::string(kChunkFolderName), chunks);
        // Counted before the first file is cut, while the writer's names are still those taken
        // over from the earlier publication.
        summary.chunkFilesKept = chunks.Names().size();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (options.progress) {
                options.progress(i, entries.size(), Describe(options, entries[i]));
            }
            // The three steps depend on each other: WriteEntry sets the installed digest and the
            // final type, CutEntry compares with that digest, and the served name takes its suffix
            // from the type.
            WriteEntry(options, parts / std::to_string(i), entries[i]);
            CutEntry(options, entries[i], chunks, summary);
            entries[i].remoteName =
                RemoteNameFor(entries[i].localName, entries[i].type == 'O' ? "" : kGzipSuffix);
        }
        // Has to stand before the renames, as two entries with the same served name would
        // otherwise land on one file.
        CheckRemoteNames(options, entries);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            fs::rename(parts / std::to_string(i), staged / entries[i].remoteName, ec);
            if (ec) {
                throw Error("cannot rename a file in " + Quoted(staged) + ": " + ec.message());
            }
        }
        fs::remove(parts, ec);
        summary.chunksWritten = chunks.ChunksWritten();
        if (chunks.Names().empty()) {
            fs::remove(staged / std::string(kChunkFolderName), ec);
        }
        std::unordered_set<std::string> seen;
        bool versionUsed = false;
        for (PlannedEntry& entry : entries) {
            const std::string folded = Folded(entry.localName);
            seen.insert(folded);
            const auto before = previous.byFoldedName.find(folded);
            // Only the installed bytes count. A file that is compressed differently than before,
            // or is now served plain, keeps its version, so players who have it are not asked to
            // fetch it again. An entry without a digest in the previous list cannot be compared
            // and counts as changed.
            if (before != previous.byFoldedName.end() && !before->second.installedDigest.empty() &&
                before->second.installedDigest == entry.installedDigest) {
                entry.version = before->second.version;
                ++summary.unchangedFiles;
            } else {
                entry.version = version;
                versionUsed = true;
                ++(before == previous.byFoldedName.end() ? summary.newFiles : summary.changedFiles);
                summary.bytesNewOrChanged += entry.servedSize;
            }
            summary.bytesServed += entry.servedSize;
        }
        for (const auto& [folded, entry] : previous.byFoldedName) {
            // This counts lines of the previous list that are gone, packages included. It can
            // differ from removedListed, which counts the files named in the header for players to
            // delete.
            summary.removedFiles += seen.count(folded) == 0 ? 1 : 0;
        }
        std::optional<std::string> highest = previous.highest;
        // A run in which nothing changed leaves the highest version as it was and the summary's
        // version empty, so the number is not used up.
        if (versionUsed) {
            RaiseHighest(highest, version);
            summary.version = version;
        }
        const fs::path listPath = staged / std::string(kServerListName);
        std::ofstream list = CreateOutput(listPath);
        std::optional<SignedListHeader> signedHeader;
        if (options.signingKey) {
            // NextSerial returned a value because a signing key is set. An expiry out of range
            // raises here, and the handler below then clears the staging folder.
            signedHeader = SignedListHeader{*serial, ExpiryAfter(options.now, options.expiresDays)};
            summary.serial = signedHeader->serial;
            summary.expires = signedHeader->expires;
        }
        // The news page first: its digest goes into the list (and so under the signature).
        std::optional<Sha256Digest> bulletinDigest;
        if (options.bulletin) {
            bulletinDigest = CopyBulletin(*options.bulletin, staged / std::string(kBulletinName));
        }
        const std::vector<MemberDigest> removed = RemovedFiles(previous, entries);
        summary.removedListed = removed.size();
        // The text is built once and used for both the file and the signature. Anything that
        // changes it, down to a line end, has to happen before the write below.
        const std::string text =
            ListText(entries, highest, signedHeader, serial, bulletinDigest, removed);
        list.write(text.data(), static_cast<std::streamsize>(text.size()));
        CloseWritten(list, listPath);
        if (options.signingKey) {
            // Signed over the exact bytes just written; the patcher checks those.
            const fs::path signaturePath = staged / std::string(kSignatureName);
            std::ofstream signature = CreateOutput(signaturePath);
            const std::string signatureText =
                FormatSignatureFile(SignList(*options.signingKey, text));
            signature.write(signatureText.data(),
                            static_cast<std::streamsize>(signatureText.size()));
            CloseWritten(signature, signaturePath);
        }
        // Done last, when the files, the list and the signature have been written and closed, so a
        // failure up to here leaves the earlier publication as it was.
        ReplaceFolder(staged, output);
        return summary;
    } catch (...) {
        // Runs for each kind of exception, including one raised by the checkpoint or progress
        // function to stop the run. The error code form of remove_all does not replace the first
        // error with one about cleaning up.
        fs::remove_all(staged, ec);
        throw;
    }
}

std::string SummaryLine(const PublishSummary& summary) {
    std::string comparison;
    if (summary.previousList) {
        comparison = "compared with " + Quoted(*summary.previousList) + "\n";
    }
    // Counts entries of the list, so a package of a hundred members counts as one file. With 2
    // new, 1 changed and 5 unchanged entries the line starts "published 8 files: 2 new, 1 changed,
    // 5 unchanged".
    const int files = summary.newFiles + summary.changedFiles + summary.unchangedFiles;
    std::string line =
        "published " + std::to_string(files) + (files == 1 ? " file: " : " files: ") +
        std::to_string(summary.newFiles) + " new, " + std::to_string(summary.changedFiles) +
        " changed, " + std::to_string(summary.unchangedFiles) + " unchanged, " +
        std::to_string(summary.removedFiles) + " removed; " + std::to_string(summary.bytesServed) +
        " bytes served, " + std::to_string(summary.bytesNewOrChanged) + " of them new or changed";
    // The parts from here on appear only when they have something to tell: an empty version means
    // nothing was new or changed, and a missing serial means the list is unsigned.
    if (!summary.version.empty()) {
        line += "; version " + summary.version;
    }
    if (summary.chunkedFiles > 0) {
        line += "; " + std::to_string(summary.chunkedFiles) +
                (summary.chunkedFiles == 1 ? " file" : " files") + " cut into chunks, " +
                std::to_string(summary.chunksWritten) + " new chunks";
    }
    if (summary.removedListed > 0) {
        line += "; " + std::to_string(summary.removedListed) +
                (summary.removedListed == 1 ? " removed file" : " removed files") +
                " listed for players to delete";
    }
    if (summary.serial) {
        line += "; signed, serial " + std::to_string(*summary.serial) + ", expires " +
                FormatUtcTime(summary.expires);
    }
    return comparison + line;
}

}  // namespace orvane::update
