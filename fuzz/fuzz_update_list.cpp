// Update lists on arbitrary bytes: the input is split at its first 0xFF byte into a server
// list and a local list, compared as the update check and the forced rebuild do, and every
// to-do entry is read back as the update run reads it. Besides the sanitizers' checks, the
// invariants the run relies on: TodoList and PendingNames stay aligned, each entry is a server
// line or "U <index> " + a server line, the name pending for it is that line's local name,
// and a changed-file index points inside LocalList.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "update/list_line.h"
#include "update/update_list.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// "U <digits> " at the front: the index, and the rest.
bool SplitChanged(std::string_view entry, std::size_t& index, std::string_view& rest) {
    if (entry.size() < 4 || entry[0] != 'U' || entry[1] != ' ')
        return false;
    std::size_t at = 2;
    index = 0;
    while (at < entry.size() && entry[at] >= '0' && entry[at] <= '9' && at < 12) {
        index = index * 10 + static_cast<std::size_t>(entry[at] - '0');
        ++at;
    }
    if (at == 2 || at >= entry.size() || entry[at] != ' ')
        return false;
    rest = entry.substr(at + 1);
    return true;
}

void CheckEntries(const orvane::update::UpdateLists& lists) {
    using namespace orvane::update;
    Check(lists.TodoList.size() == lists.PendingNames.size());
    const std::set<std::string_view> serverLines(
        lists.ServerList.begin() + (lists.ServerList.empty() ? 0 : 1), lists.ServerList.end());
    for (std::size_t i = 0; i < lists.TodoList.size(); ++i) {
        const std::string& entry = lists.TodoList[i];
        const std::string& pending = lists.PendingNames[i];
        bool explained = serverLines.count(entry) != 0 && GetField(3, entry) == pending;
        std::size_t index = 0;
        std::string_view rest;
        if (!explained && SplitChanged(entry, index, rest) && serverLines.count(rest) != 0) {
            Check(GetField(3, rest) == pending);
            Check(index >= 1 && index < lists.LocalList.size());
            Check(NamesMatch(GetField(1, lists.LocalList[index]), pending));
            explained = true;
        }
        Check(explained);
        (void)ParseTodoEntry(entry);  // must not read outside the entry
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::update;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\xFF');
    const std::string_view server = input.substr(0, split);
    const std::string_view local =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    for (int n = -1; n <= 8; ++n) {
        const std::string field = GetField(n, server);
        Check(field.find(' ') == std::string::npos);
        Check(field == FieldView(n, server));
    }

    UpdateLists lists;
    lists.ServerList = SplitLines(server);
    lists.LocalList = SplitLines(local);
    const std::size_t localLines = lists.LocalList.size();
    CompareLists(lists, EmptyServerLines::Skip);
    // Only a list of its header alone gains a line (the empty one).
    Check(lists.LocalList.size() == localLines + (localLines == 1 ? 1 : 0));
    CheckEntries(lists);

    UpdateLists full;
    BuildFullUpdateList(full, ServerListBuffer(server));
    CheckEntries(full);
    return 0;
}
