// orvane-tool todo UPDATE3 UPDATE2: what an update check would put on the to-do list.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/paths.h"
#include "tools/command.h"
#include "tools/tool_io.h"
#include "update/update_list.h"

namespace orvane::tools {
namespace {

void PrintLine(const std::string& line) {
    WriteStdout(Printable(line));
    std::fputc('\n', stdout);
}

int RunTodo(const std::vector<std::string>& args);

const Command kTodo = {
    "todo",
    "UPDATE3 UPDATE2",
    "compare a server update list with a local version list: the to-do entries, a line "
    "'--', then the names to update",
    RunTodo,
    "A missing UPDATE2 is compared as the patcher creates it, its header \"AVWSEN\" alone\n"
    "(everything is new), and a note on stderr says so. Control bytes in the lines are\n"
    "printed as \\xNN.\n",
};

int RunTodo(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return Usage(kTodo);
    }
    const std::string& serverPath = args[0];
    const std::string& localPath = args[1];
    const std::string serverNative = platform::NativePath(serverPath);
    const std::string localNative = platform::NativePath(localPath);
    if (!CanOpen(serverNative)) {
        return Fail(kTodo.name, "cannot read \"" + serverPath + "\": " + ReadReason(serverNative));
    }
    update::UpdateLists lists;
    if (!platform::FileExists(localNative) && !platform::DirectoryExists(localNative)) {
        // The update check creates a missing update2.dat with its header alone; compare as
        // against that file, without creating it here.
        Note(kTodo.name, "\"" + localPath + "\" does not exist: compared as a new local list (\"" +
                             std::string(update::kLocalListHeader) +
                             "\" alone), as the patcher does");
        lists.ServerList = update::ReadServerList(update::ServerListFile(serverPath));
        lists.LocalList = {std::string(update::kLocalListHeader)};
        update::CompareLists(lists, update::EmptyServerLines::Skip);
    } else {
        // The program retries a local list that is briefly locked; for one that is not a
        // file at all there is nothing to wait for.
        if (!CanOpen(localNative)) {
            return Fail(kTodo.name,
                        "cannot read \"" + localPath + "\": " + ReadReason(localNative));
        }
        update::BuildUpdateList(lists, update::ServerListFile(serverPath), localPath);
        if (!lists.ListBuilt) {
            return Fail(kTodo.name,
                        "cannot read \"" + localPath + "\": " + ReadReason(localNative));
        }
    }
    for (const std::string& entry : lists.TodoList) {
        PrintLine(entry);
    }
    PrintLine("--");
    for (const std::string& name : lists.PendingNames) {
        PrintLine(name);
    }
    if (!FlushStdout()) {
        return Fail(kTodo.name, "cannot write to standard output");
    }
    return 0;
}

}  // namespace

ORVANE_TOOL_COMMAND(kTodo);

}  // namespace orvane::tools
