#include "update/update_list.h"

#include <charconv>
#include <stdexcept>
#include <utility>

#include "platform/error.h"
#include "update/file_routines.h"
#include "update/list_line.h"

namespace orvane::update {
namespace {

// Field numbers of a server line, and of the local lines.
constexpr int kServerLocalNameField = 3;
constexpr int kServerVersionField = 4;
constexpr int kLocalNameField = 1;
constexpr int kLocalVersionField = 2;

// Folded local name -> index of the first local line that carries it: an open-addressing
// table (linear probing, at most half full) of 32-bit hashes and line indexes, which keeps a
// lookup to one or two cache lines. It grows with the distinct names, not with the lines, so
// a list of many repeated or empty names takes little; a slot is 8 bytes, and names are read
// back from the local lines, which must not change while the index is used.
class LocalNameIndex {
public:
    explicit LocalNameIndex(const LineList& localList) : m_local(localList) {
        Rehash(16);
        for (std::size_t n = 1; n < localList.size(); ++n) {
            Insert(static_cast<std::uint32_t>(n));
        }
    }

    // The index of the first local line whose name matches, or 0 (the header is no match).
    std::size_t Find(std::string_view name) const {
        const std::uint32_t hash = Hash(name);
        for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.line == 0) {
                return 0;
            }
            if (slot.hash == hash && NamesMatch(Name(slot.line), name)) {
                return slot.line;
            }
        }
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t line = 0;  // 0: empty
    };

    static std::uint32_t Hash(std::string_view name) {
        const std::size_t h = HashFoldedName(name);
        return static_cast<std::uint32_t>(h ^ (static_cast<std::uint64_t>(h) >> 32));
    }

    std::string_view Name(std::uint32_t line) const {
        return FieldView(kLocalNameField, m_local[line]);
    }

    void Rehash(std::size_t capacity) {
        std::vector<Slot> old(capacity);
        old.swap(m_slots);
        m_mask = capacity - 1;
        for (const Slot& slot : old) {
            if (slot.line != 0) {
                std::size_t i = slot.hash & m_mask;
                while (m_slots[i].line != 0) {
                    i = (i + 1) & m_mask;
                }
                m_slots[i] = slot;
            }
        }
    }

    void Insert(std::uint32_t line) {
        const std::string_view name = Name(line);
        const std::uint32_t hash = Hash(name);
        for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (slot.line == 0) {
                slot = Slot{hash, line};
                if (2 * ++m_used > m_slots.size()) {
                    Rehash(2 * m_slots.size());
                }
                return;
            }
            if (slot.hash == hash && NamesMatch(Name(slot.line), name)) {
                return;  // an earlier line has the name: the first one decides
            }
        }
    }

    const LineList& m_local;
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_used = 0;
};

}  // namespace

ServerListSource ServerListFile(std::string path) {
    ServerListSource source;
    source.kind = ServerListSource::Kind::File;
    source.path = std::move(path);
    return source;
}

ServerListSource ServerListBuffer(std::string_view bytes) {
    ServerListSource source;
    source.kind = ServerListSource::Kind::Buffer;
    source.bytes = bytes;
    return source;
}

LineList ReadServerList(const ServerListSource& source) {
    if (source.kind == ServerListSource::Kind::Buffer) {
        try {
            return LineList::FromText(source.bytes);
        } catch (const std::length_error&) {
            throw Error("The server's update list is too large (more than 4 GiB)");
        }
    }
    std::string text;
    if (!LoadFile(source.path, text)) {
        throw Error("Cannot open file \"" + source.path + "\"");
    }
    try {
        return LineList::FromText(text);
    } catch (const std::length_error&) {
        throw Error("The update list \"" + source.path + "\" is too large (more than 4 GiB)");
    }
}

void CompareLists(UpdateLists& lists, EmptyServerLines emptyLines) {
    LineList& local = lists.LocalList;
    if (local.size() == 1) {
        // A list of nothing but its header gets an empty line, which is kept and saved.
        local.emplace_back();
    }
    if (local.size() < 2) {
        return;  // no local line to scan: no server line yields anything
    }
    const LocalNameIndex index(local);
    const LineList& server = lists.ServerList;
    for (std::size_t i = 1; i < server.size(); ++i) {
        const std::string_view line = server[i];
        if (emptyLines == EmptyServerLines::Skip && line.empty()) {
            continue;
        }
        const std::string_view name = FieldView(kServerLocalNameField, line);
        const std::size_t n = index.Find(name);
        if (n == 0) {
            lists.TodoList.emplace_back(line);
            lists.PendingNames.emplace_back(name);
            continue;
        }
        if (IsNewerVersion(FieldView(kServerVersionField, line),
                           FieldView(kLocalVersionField, local[n]))) {
            lists.TodoList.push_back(MakeChangedFileEntry(n, line));
            lists.PendingNames.emplace_back(name);
        }
    }
}

namespace {

// The start of the check's list building: the lists emptied, the server's list read.
void StartUpdateList(UpdateLists& lists, const ServerListSource& server) {
    lists.ListBuilt = false;
    lists.InstallStateUnknown = false;
    lists.TodoList.clear();
    lists.ServerList.clear();
    lists.LocalList.clear();
    lists.ServerList = ReadServerList(server);
}

// The rest of it, given update2.dat's bytes (nothing when it could not be read).
void CompareWithLocalList(UpdateLists& lists, std::optional<std::string> localText) {
    if (!localText) {
        return;
    }
    try {
        lists.LocalList = LineList::FromText(*localText);
    } catch (const std::length_error&) {
        return;  // more than a list can hold: as unreadable
    }
    localText.reset();
    if (lists.LocalList.empty() || !NamesMatch(lists.LocalList[0], kLocalListHeader)) {
        // Emptied or cut by a crash or another program: its lines say nothing sure, and
        // "nothing to update" would install nothing. Everything is compared as new.
        lists.LocalList.assign(1, kLocalListHeader);
        lists.InstallStateUnknown = true;
    }
    CompareLists(lists, EmptyServerLines::Skip);
    lists.ListBuilt = true;
}

}  // namespace

void BuildUpdateList(UpdateLists& lists, const ServerListSource& server,
                     const std::string& localListPath) {
    StartUpdateList(lists, server);
    std::string localText;
    if (!LoadFileWithRetries(localListPath, localText)) {
        return;
    }
    CompareWithLocalList(lists, std::move(localText));
}

void BuildUpdateListFromBytes(UpdateLists& lists, const ServerListSource& server,
                              std::optional<std::string> localText) {
    StartUpdateList(lists, server);
    CompareWithLocalList(lists, std::move(localText));
}

void BuildFullUpdateList(UpdateLists& lists, const ServerListSource& server) {
    // Read first, so a list that cannot be read leaves everything as it was.
    LineList serverList = ReadServerList(server);
    lists.ServerList = std::move(serverList);
    lists.TodoList.clear();
    lists.PendingNames.clear();
    lists.LocalList.assign(1, kLocalListHeader);
    CompareLists(lists, EmptyServerLines::Compare);
}

std::string MakeChangedFileEntry(std::size_t localIndex, std::string_view serverLine) {
    std::string entry(kChangedFileMark);
    entry += ' ';
    entry += std::to_string(localIndex);
    entry += ' ';
    entry += serverLine;
    return entry;
}

std::string MakeLocalLine(std::string_view localName, std::string_view version) {
    std::string line(localName);
    line += ' ';
    line += version;
    return line;
}

bool IsChangedFileEntry(std::string_view entry) {
    return NamesMatch(FieldView(1, entry), kChangedFileMark);
}

TodoEntry ParseTodoEntry(std::string_view entry) {
    TodoEntry parsed;
    parsed.changedFile = IsChangedFileEntry(entry);
    // A changed-file entry carries the server line from field 3 on.
    const int base = parsed.changedFile ? 2 : 0;
    if (parsed.changedFile) {
        parsed.localIndex = GetField(2, entry);
        parsed.type = GetField(3, entry);
    } else {
        parsed.type = GetField(1, entry);
        for (char& c : parsed.type) {
            c = FoldNameByte(c);
        }
    }
    parsed.remoteName = GetField(base + 2, entry);
    parsed.localName = GetField(base + 3, entry);
    parsed.version = GetField(base + 4, entry);
    parsed.size = GetField(base + 5, entry);
    return parsed;
}

std::int64_t ParseDecimalField(std::string_view field) {
    std::string_view digits = field;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    const bool allDigits =
        !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    std::uint64_t magnitude = 0;
    bool fits = false;
    if (allDigits) {
        const auto [end, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
        const std::uint64_t limit =
            negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
        fits = ec == std::errc() && end == digits.data() + digits.size() && magnitude <= limit;
    }
    if (!fits) {
        throw Error("'" + std::string(field) + "' is not a valid integer value");
    }
    if (negative) {
        // Written so that the most negative value does not overflow on its way.
        return magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1;
    }
    return static_cast<std::int64_t>(magnitude);
}

}  // namespace orvane::update
