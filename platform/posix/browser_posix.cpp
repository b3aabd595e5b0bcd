// The program registered for HTML files on a freedesktop system: the desktop entry that
// xdg-mime names as the default for text/html, and the program of its Exec line.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/browser.h"
#include "platform/file.h"
#include "platform/pump.h"

extern char** environ;

namespace orvane::platform {
namespace {

// A desktop entry id is one short line; more output than this is not an answer.
constexpr std::size_t kMaxQueryOutput = 4096;
// xdg-mime is a small shell script; give up on it after this long.
constexpr int kQueryTimeoutMs = 5000;
// Desktop entries are a few kilobytes; only this much of one is read.
constexpr std::size_t kMaxDesktopFileBytes = 256 * 1024;
// Bounds the search of desktop ids that map to subfolders ("kde4-browser.desktop").
constexpr int kMaxIdDepth = 8;

using Clock = std::chrono::steady_clock;

class Pipe {
public:
    Pipe() { m_ok = ::pipe2(m_fds, O_CLOEXEC) == 0; }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool Ok() const { return m_ok; }
    int Read() const { return m_fds[0]; }
    int Write() const { return m_fds[1]; }
    void CloseRead() { Close(0); }
    void CloseWrite() { Close(1); }

private:
    void Close(int i) {
        if (m_ok && m_fds[i] >= 0) {
            ::close(m_fds[i]);
            m_fds[i] = -1;
        }
    }
    int m_fds[2] = {-1, -1};
    bool m_ok = false;
};

// Waits for the child, pumping, until the deadline; then kills it. True when it exited 0.
bool ReapChild(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if (done < 0) {
            return false;
        }
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return false;
        }
        Pump();
        ::usleep(kPumpIntervalMs * 1000);
    }
}

// Runs a program with the given arguments, without a shell, and collects at most
// kMaxQueryOutput bytes of its standard output. False when it could not be run, did not end
// in time, said more than that, or exited with an error.
bool RunQuery(const std::vector<std::string>& command, std::string& output) {
    Pipe pipe;
    if (!pipe.Ok()) {
        return false;
    }
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return false;
    }
    bool ready =
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
        posix_spawn_file_actions_adddup2(&actions, pipe.Write(), STDOUT_FILENO) == 0 &&
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0;
    pid_t pid = -1;
    if (ready) {
        ready = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (!ready) {
        return false;
    }
    pipe.CloseWrite();

    const auto deadline = Clock::now() + std::chrono::milliseconds(kQueryTimeoutMs);
    bool complete = false;
    while (Clock::now() < deadline) {
        pollfd fd{pipe.Read(), POLLIN, 0};
        const int ready = ::poll(&fd, 1, kPumpIntervalMs);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (ready > 0) {
            char buffer[1024];
            const ssize_t n = ::read(pipe.Read(), buffer, sizeof buffer);
            if (n == 0) {
                complete = true;
                break;
            }
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN) {
                    continue;
                }
                break;
            }
            if (output.size() + static_cast<std::size_t>(n) > kMaxQueryOutput) {
                break;
            }
            output.append(buffer, static_cast<std::size_t>(n));
        }
        Pump();
    }
    pipe.CloseRead();  // a child still writing gets SIGPIPE
    // An incomplete answer still reaps the child, at once.
    const bool exitedWell = ReapChild(pid, complete ? deadline : Clock::now());
    return complete && exitedWell;
}

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool IsDesktopId(std::string_view id) {
    constexpr std::string_view kSuffix = ".desktop";
    if (id.size() <= kSuffix.size() || id.size() > 255 ||
        id.substr(id.size() - kSuffix.size()) != kSuffix) {
        return false;
    }
    if (id.front() == '.' || id.front() == '-') {
        return false;
    }
    for (const char c : id) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
    }
    return true;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDir(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry file for a desktop id below an applications folder: the id itself, or, as the
// desktop-entry rules allow, with a '-' standing for a subfolder ("kde4-a.desktop" is
// kde4/a.desktop).
std::string ResolveDesktopId(const std::string& folder, std::string_view id, int depth) {
    const std::string direct = folder + std::string(id);
    if (IsRegularFile(direct)) {
        return direct;
    }
    if (depth >= kMaxIdDepth) {
        return {};
    }
    for (std::size_t dash = id.find('-'); dash != std::string_view::npos;
         dash = id.find('-', dash + 1)) {
        const std::string sub = folder + std::string(id.substr(0, dash)) + "/";
        if (dash > 0 && IsDir(sub)) {
            std::string found = ResolveDesktopId(sub, id.substr(dash + 1), depth + 1);
            if (!found.empty()) {
                return found;
            }
        }
    }
    return {};
}

// The data folders in their order of precedence: XDG_DATA_HOME (or ~/.local/share), then
// XDG_DATA_DIRS (or /usr/local/share:/usr/share). Relative entries are ignored.
std::vector<std::string> DataFolders() {
    std::vector<std::string> folders;
    auto add = [&folders](std::string_view folder) {
        if (!folder.empty() && folder.front() == '/') {
            std::string f(folder);
            if (f.back() != '/') {
                f += '/';
            }
            folders.push_back(std::move(f));
        }
    };
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home && *home) {
        add(home);
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        add(std::string(h) + "/.local/share");
    }
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string_view list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        add(list.substr(0, colon));
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return folders;
}

bool ReadBounded(const std::string& path, std::string& text) {
    File file;
    if (!file.Open(path, OpenMode::Read, ShareMode::Read)) {
        return false;
    }
    text.resize(kMaxDesktopFileBytes);
    std::size_t done = 0;
    while (done < text.size()) {
        const std::int64_t n = file.Read(text.data() + done, text.size() - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    text.resize(done);
    return true;
}

// The raw value of the Exec key of the [Desktop Entry] group, or nothing.
std::string FindExecValue(std::string_view text) {
    bool inEntry = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos && Trim(line.substr(0, equals)) == "Exec") {
            return std::string(Trim(line.substr(equals + 1)));
        }
    }
    return {};
}

// Undoes the escapes of a desktop entry's string values (\s \n \t \r \\).
std::string UnescapeValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        switch (next) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                out += '\\';
                out += next;
                break;
        }
    }
    return out;
}

// The words of an Exec value: blanks separate, double quotes group, and inside quotes a
// backslash keeps the next character (\" \` \$ \\). Field codes such as %u stay as words.
std::vector<std::string> SplitExec(std::string_view exec) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < exec.size()) {
        while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t')) {
            ++i;
        }
        if (i == exec.size()) {
            break;
        }
        std::string word;
        bool quoted = false;
        for (; i < exec.size() && (quoted || (exec[i] != ' ' && exec[i] != '\t')); ++i) {
            if (exec[i] == '"') {
                quoted = !quoted;
            } else if (quoted && exec[i] == '\\' && i + 1 < exec.size()) {
                word += exec[++i];
            } else {
                word += exec[i];
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "env NAME=value ... program": env only sets the environment, the browser is the program
// after the assignments. Handing a URL to env itself would make it run the URL as a command.
std::size_t ProgramWord(const std::vector<std::string>& words) {
    if (words.empty() || BaseName(words[0]) != "env") {
        return 0;
    }
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i].empty() || words[i].front() == '-') {
            return words.size();  // env options: too clever to take apart
        }
        if (words[i].find('=') == std::string::npos) {
            return i;
        }
    }
    return words.size();
}

}  // namespace

std::string RegisteredHtmlCommand() {
    std::string answer;
    if (!RunQuery({"xdg-mime", "query", "default", "text/html"}, answer)) {
        return {};
    }
    const std::string_view firstLine = Trim(std::string_view(answer).substr(0, answer.find('\n')));
    if (!IsDesktopId(firstLine)) {
        return {};
    }
    std::string entryFile;
    for (const std::string& folder : DataFolders()) {
        entryFile = ResolveDesktopId(folder + "applications/", firstLine, 0);
        if (!entryFile.empty()) {
            break;
        }
    }
    std::string entry;
    if (entryFile.empty() || !ReadBounded(entryFile, entry)) {
        return {};
    }
    const std::vector<std::string> words = SplitExec(UnescapeValue(FindExecValue(entry)));
    const std::size_t programAt = ProgramWord(words);
    if (programAt >= words.size()) {
        return {};
    }
    const std::string& program = words[programAt];
    // The command line carries the program between double quotes; a program whose name has
    // one, or a control character, cannot be written that way.
    if (program.empty() || program.front() == '%') {
        return {};
    }
    for (const char c : program) {
        if (c == '"' || static_cast<unsigned char>(c) < 0x20) {
            return {};
        }
    }
    std::string command = "\"" + program + "\"";
    for (std::size_t i = programAt + 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        const bool quote = word.empty() || word.find_first_of(" \t") != std::string::npos;
        command += quote ? " \"" + word + "\"" : " " + word;
    }
    return command;
}

}  // namespace orvane::platform
