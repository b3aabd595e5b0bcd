// orvane-tool todo UPDATE3 UPDATE2: what an update check would put on the to-do list.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/paths.h"
#include "tools/command.h"
#include "update/update_list.h"

namespace orvane::tools {
namespace {

void PrintLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

int RunTodo(const std::vector<std::string>& args);

const Command kTodo = {
    "todo",
    "UPDATE3 UPDATE2",
    "compare a server update list with a local version list: the to-do entries, a line "
    "'--', then the names to update",
    RunTodo,
};

int RunTodo(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return Usage(kTodo);
    }
    const std::string& serverPath = args[0];
    const std::string& localPath = args[1];
    // The program retries a local list that is briefly locked; for a name that is not a
    // file at all there is nothing to wait for.
    if (!platform::FileExists(platform::NativePath(localPath))) {
        return Fail(kTodo.name, "cannot read the local list \"" + localPath + "\"");
    }
    update::UpdateLists lists;
    update::BuildUpdateList(lists, update::ServerListFile(serverPath), localPath);
    if (!lists.ListBuilt) {
        return Fail(kTodo.name, "cannot read the local list \"" + localPath + "\"");
    }
    for (const std::string& entry : lists.TodoList) {
        PrintLine(entry);
    }
    PrintLine("--");
    for (const std::string& name : lists.PendingNames) {
        PrintLine(name);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        return Fail(kTodo.name, "cannot write to standard output");
    }
    return 0;
}

}  // namespace

ORVANE_TOOL_COMMAND(kTodo);

}  // namespace orvane::tools
