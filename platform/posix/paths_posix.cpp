#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/posix/path_notes.h"

namespace orvane::platform {
namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` that matches `name` without regard to ASCII case, or `name` itself
// when nothing does. The first match in directory order wins when several do.
std::string MatchComponent(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) {
        return name;
    }
    std::string found = name;
    while (const dirent* entry = ::readdir(d)) {
        if (EqualsIgnoringAsciiCase(name, entry->d_name)) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

// What a folder's entry is, as far as the listing can say without asking the disk again.
EntryKind KindOf(unsigned char type) {
    switch (type) {
        case DT_REG:
            return EntryKind::File;
        case DT_DIR:
            return EntryKind::Folder;
        default:
            return EntryKind::Other;  // a link or a file system that does not say
    }
}

std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        c = FoldAscii(c);
    }
    return folded;
}

// A folder larger than this is probed on disk as without the cache, so one huge folder above
// the game's cannot fill memory; past the total, every listing is dropped and read again.
constexpr std::size_t kMaxListedEntries = 65536;
constexpr std::size_t kMaxCachedEntries = 1u << 20;

// What one folder held when it was read, kept up to date by this program's writes.
struct Listing {
    bool listed = false;  // false: unreadable or too large, so probed on disk
    std::unordered_map<std::string, EntryKind> names;
    struct Spellings {
        std::string first;  // in the folder's order
        std::size_t count = 0;
    };
    std::unordered_map<std::string, Spellings> folded;
};

// The folders' listings of the running PathLookupCache scopes, keyed by the folder as
// NativePath spells it ("" for the current one, else ending with '/').
class LookupCache {
public:
    std::mutex mutex;
    int users = 0;

    // The folder's listing, read now when it is not held yet.
    const Listing& Of(const std::string& dir) {
        auto found = m_folders.find(dir);
        if (found != m_folders.end()) {
            return found->second;
        }
        if (m_entries > kMaxCachedEntries) {
            Clear();
        }
        Listing listing;
        if (DIR* d = ::opendir(dir.empty() ? "." : dir.c_str())) {
            listing.listed = true;
            while (const dirent* entry = ::readdir(d)) {
                const std::string_view name = entry->d_name;
                if (name == "." || name == "..") {
                    continue;
                }
                if (listing.names.size() == kMaxListedEntries) {
                    listing = Listing{};
                    break;
                }
                Add(listing, std::string(name), KindOf(entry->d_type));
            }
            ::closedir(d);
        }
        m_entries += listing.names.size();
        return m_folders.emplace(dir, std::move(listing)).first->second;
    }

    void Added(const std::string& dir, const std::string& name, EntryKind kind) {
        auto found = m_folders.find(dir);
        if (found != m_folders.end() && found->second.listed && Add(found->second, name, kind)) {
            ++m_entries;
        }
    }
    // What the listings say of `dir` + `name`, without reading a folder.
    EntryKind Known(const std::string& dir, const std::string& name) const {
        auto found = m_folders.find(dir);
        if (found == m_folders.end() || !found->second.listed) {
            return EntryKind::Unknown;
        }
        auto entry = found->second.names.find(name);
        return entry == found->second.names.end() ? EntryKind::Missing : entry->second;
    }
    void Removed(const std::string& dir, const std::string& name) {
        auto found = m_folders.find(dir);
        if (found == m_folders.end() || !found->second.listed) {
            return;
        }
        Listing& listing = found->second;
        if (listing.names.erase(name) > 0) {
            --m_entries;
            auto spellings = listing.folded.find(Folded(name));
            if (--spellings->second.count == 0) {
                listing.folded.erase(spellings);
            } else if (spellings->second.first == name) {
                // Another spelling comes first now; only the folder's order can tell which.
                Forget(dir);
                return;
            }
        }
        // Anything below a removed or renamed folder is gone with it.
        const std::string below = dir + name + "/";
        for (auto it = m_folders.begin(); it != m_folders.end();) {
            if (it->first.compare(0, below.size(), below) == 0) {
                m_entries -= it->second.names.size();
                it = m_folders.erase(it);
            } else {
                ++it;
            }
        }
    }
    // A folder this program made: it is known to be empty.
    void Made(const std::string& dir) {
        Forget(dir);
        Listing listing;
        listing.listed = true;
        m_folders.emplace(dir, std::move(listing));
    }
    // The disk says whether `name` exists: a listing that says otherwise is read again.
    void Disagrees(const std::string& dir, const std::string& name, bool exists) {
        auto found = m_folders.find(dir);
        if (found != m_folders.end() && found->second.listed &&
            (found->second.names.count(name) > 0) != exists) {
            Forget(dir);
        }
    }
    void Forget(const std::string& dir) {
        auto found = m_folders.find(dir);
        if (found != m_folders.end()) {
            m_entries -= found->second.names.size();
            m_folders.erase(found);
        }
    }
    void Clear() {
        m_folders.clear();
        m_entries = 0;
    }

private:
    static bool Add(Listing& listing, const std::string& name, EntryKind kind) {
        const auto [entry, added] = listing.names.emplace(name, kind);
        if (!added) {
            entry->second = kind;
            return false;
        }
        Listing::Spellings& spellings = listing.folded[Folded(name)];
        if (spellings.count++ == 0) {
            spellings.first = name;
        }
        return true;
    }

    std::unordered_map<std::string, Listing> m_folders;
    std::size_t m_entries = 0;
};

LookupCache& Cache() {
    static LookupCache cache;
    return cache;
}

// Splits a native path into its folder, as the cache keys it, and its last name. False for a
// spelling the keys do not use (".", "..", doubled separators): the cache cannot tell which
// of its folders such a path touches.
bool SplitForCache(std::string path, std::string& dir, std::string& name) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    if (path.find("//") != std::string::npos) {
        return false;
    }
    const std::size_t slash = path.rfind('/');
    dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string_view part = std::string_view(path).substr(at, end - at);
        if (part == "." || part == "..") {
            return false;
        }
        at = end + 1;
    }
    return !name.empty() && name != "/";
}

// Applies `change` to the cache when it is in use, dropping everything when the path's folder
// cannot be told.
template <typename Change>
void Note(const std::string& nativePath, Change change) {
    // Called after a file operation, whose caller may still read its errno.
    struct KeepErrno {
        int saved = errno;
        ~KeepErrno() { errno = saved; }
    } keepErrno;
    LookupCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    if (cache.users == 0) {
        return;
    }
    std::string dir, name;
    if (!SplitForCache(nativePath, dir, name)) {
        cache.Clear();
        return;
    }
    change(cache, dir, name);
}

// Whether `dir` + `name` exists, and the folded match within `dir`, answered from the cache
// while it is in use (its mutex held by the caller) and from the disk otherwise.
struct Folder {
    const std::string& dir;
    const Listing* listing;

    bool Has(const std::string& name) const {
        return listing != nullptr ? listing->names.count(name) > 0 : Exists(dir + name);
    }
    std::string Match(const std::string& name) const {
        if (listing == nullptr) {
            return MatchComponent(dir, name);
        }
        const auto found = listing->folded.find(Folded(name));
        return found == listing->folded.end() ? name : found->second.first;
    }
};

// The name on disk for one component of a program path below `dir`. Names in lists and
// packages are bytes of the names' code page, while the file system (and Wine, for a game
// folder shared with it) keeps UTF-8: a component that exists byte for byte is taken as it
// is, which keeps the native folder in front of the relative name as it stands; otherwise
// its UTF-8 form, matched without regard to ASCII case against what exists. Bytes the code
// page cannot read stay as they are. `probing` turns false once a component does not exist.
std::string ResolveComponent(const Folder& folder, const std::string& component, bool& probing) {
    if (probing && folder.Has(component)) {
        return component;
    }
    const std::string name = AnsiToUtf8(component).value_or(component);
    if (!probing) {
        return name;
    }
    if (folder.Has(name)) {
        return name;
    }
    std::string found = folder.Match(name);
    if (found == name && name != component) {
        found = folder.Match(component);  // a name written as raw bytes before
        if (found == component) {
            found = name;
        }
    }
    probing = folder.Has(found);
    return found;
}

// One component, from the cache while one is in use. Folders spelt with "." or ".." are
// probed on disk: the cache keys each folder by one spelling only.
std::string Resolve(const std::string& dir, const std::string& component, bool& probing) {
    LookupCache& cache = Cache();
    std::unique_lock lock(cache.mutex);
    std::string ignoredDir, ignoredName;
    if (cache.users == 0 || !probing ||
        (!dir.empty() && dir != "/" && !SplitForCache(dir, ignoredDir, ignoredName))) {
        lock.unlock();
        return ResolveComponent(Folder{dir, nullptr}, component, probing);
    }
    const Listing& listing = cache.Of(dir);
    return ResolveComponent(Folder{dir, listing.listed ? &listing : nullptr}, component, probing);
}

}  // namespace

PathLookupCache::PathLookupCache() {
    std::lock_guard lock(Cache().mutex);
    ++Cache().users;
}

PathLookupCache::~PathLookupCache() {
    std::lock_guard lock(Cache().mutex);
    if (--Cache().users == 0) {
        Cache().Clear();
    }
}

void ForgetPathLookups() {
    std::lock_guard lock(Cache().mutex);
    Cache().Clear();
}

void NoteEntryAdded(const std::string& nativePath, EntryKind kind) {
    Note(nativePath, [kind](LookupCache& cache, const std::string& dir, const std::string& name) {
        cache.Added(dir, name, kind);
    });
}

EntryKind KnownEntry(const std::string& nativePath) {
    LookupCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    std::string dir, name;
    if (cache.users == 0 || !SplitForCache(nativePath, dir, name)) {
        return EntryKind::Unknown;
    }
    return cache.Known(dir, name);
}

void NoteEntryRemoved(const std::string& nativePath) {
    Note(nativePath, [](LookupCache& cache, const std::string& dir, const std::string& name) {
        cache.Removed(dir, name);
    });
}

void NoteFolderMade(const std::string& nativePath) {
    Note(nativePath, [](LookupCache& cache, const std::string& dir, const std::string& name) {
        cache.Added(dir, name, EntryKind::Folder);
        cache.Made(dir + name + "/");
    });
}

void NoteFoundOnDisk(const std::string& nativePath, bool exists) {
    Note(nativePath, [exists](LookupCache& cache, const std::string& dir, const std::string& name) {
        cache.Disagrees(dir, name, exists);
    });
}

std::string ExecutableDir() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    std::string path = n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : "./x";
    return path.substr(0, path.rfind('/') + 1);
}

char NativeSeparator() {
    return '/';
}

std::string NativePath(const std::string& path) {
    std::string result;
    result.reserve(path.size());
    std::size_t i = 0;
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) {
        result.assign(1, '/');
        i = 1;
    }
    // Once a component is missing, nothing below it can exist either: stop looking.
    bool probing = true;
    while (i <= path.size()) {
        // A backslash that is the second byte of a double-byte character ends no component.
        // The native folder in front is UTF-8, whose bytes may look like lead bytes, but a
        // '/' is never taken for a second byte, so each component is walked afresh.
        std::size_t end = FindFirstOf(path, "/\\", i);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string component = path.substr(i, end - i);
        if (!component.empty() && component != "." && component != "..") {
            component = Resolve(result, component, probing);
        }
        result += component;
        if (end < path.size()) {
            if (!result.empty() && result.back() != '/') {
                result += '/';
            }
        }
        i = end + 1;
    }
    return result;
}

}  // namespace orvane::platform
