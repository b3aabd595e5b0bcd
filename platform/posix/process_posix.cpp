#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/process.h"

extern char** environ;

namespace orvane::platform {
namespace {

// Children we started and have not reaped yet. We never wait for them; each later start
// collects the ones that have ended, so finished browsers do not linger as zombies.
std::vector<pid_t>& StartedChildren() {
    static std::vector<pid_t> children;
    return children;
}

void ReapFinishedChildren() {
    std::vector<pid_t>& children = StartedChildren();
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                   children.end());
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// Starts the program detached from us: its own session (closing our terminal or process group
// does not take it down), standard input from /dev/null, none of our other descriptors (open
// sockets and files stay ours), default signal dispositions and an empty signal mask.
// A program without a '/' is searched on PATH.
bool Spawn(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty()) {
        return false;
    }
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return false;
    }
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    bool ready =
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0 &&
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                  POSIX_SPAWN_SETSIGDEF) == 0 &&
        posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
        posix_spawnattr_setsigdefault(&attributes, &all) == 0;
    pid_t pid = -1;
    // glibc reports a program that cannot be executed (missing, not executable) here, as the
    // result of posix_spawnp, rather than through a child that exits at once.
    if (ready) {
        ready =
            posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ) == 0;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (ready) {
        StartedChildren().push_back(pid);
    }
    return ready;
}

}  // namespace

bool StartCommandLine(const std::string& commandLine) {
    if (const StartRecorder* recorder = detail::InstalledStartRecorder()) {
        return (*recorder)(StartRequest{commandLine, {}, {}});
    }
    ReapFinishedChildren();
    std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty()) {
        return false;
    }
    std::string program = std::move(words.front());
    words.erase(words.begin());
    // As WinExec does, a bare program name is looked for beside our executable before the
    // search path. The current directory is not searched.
    if (!program.empty() && program.find('/') == std::string::npos) {
        const std::string besideUs = ExecutableDir() + program;
        if (IsExecutableFile(besideUs)) {
            program = besideUs;
        }
    }
    return Spawn(program, words);
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    if (const StartRecorder* recorder = detail::InstalledStartRecorder()) {
        return (*recorder)(StartRequest{{}, program, arguments});
    }
    ReapFinishedChildren();
    return Spawn(program, arguments);
}

}  // namespace orvane::platform
