#include "update/launcher.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file.h"
#include "platform/paths.h"
#include "platform/permissions.h"
#include "platform/process.h"
#include "update/file_routines.h"

namespace orvane::update {
namespace {

class SystemFiles final : public LauncherFiles {
public:
    bool Exists(const std::string& path) override {
        return platform::FileExists(platform::NativePath(path));
    }
    bool Move(const std::string& from, const std::string& to) override {
        return platform::RenameNoReplace(platform::NativePath(from), platform::NativePath(to));
    }
    bool Read(const std::string& path, std::string& bytes) override {
        return LoadFile(path, bytes);
    }
    WriteResult Write(const std::string& path, std::string_view bytes) override {
        platform::File file;
        if (!file.Open(platform::NativePath(path), platform::OpenMode::CreateTruncate,
                       platform::ShareMode::ReadWrite)) {
            return WriteResult::NotOpened;
        }
        const bool written = file.Write(bytes.data(), bytes.size()) &&
                             file.Truncate(static_cast<std::int64_t>(bytes.size()));
        return file.Close() && written ? WriteResult::Written : WriteResult::Failed;
    }
    bool Remove(const std::string& path) override {
        return platform::RemoveFile(platform::NativePath(path));
    }
};

// One replacement: the three files and what is known about them as the steps go.
class Replacement {
public:
    Replacement(const std::string& appDir, LauncherFiles& files, const ExpectedLauncher& expected)
        : m_files(files),
          m_expected(expected),
          m_waiting(appDir + std::string(kWaitingLauncherName)),
          m_launcher(appDir + std::string(kLauncherName)),
          m_backup(appDir + std::string(kLauncherBackupName)) {}

    LauncherReplacement Run() {
        if (!m_files.Exists(m_waiting)) {
            return LauncherReplacement::NotDue;
        }
        if (!WaitingLauncherVouched()) {
            // Kept, it would be swapped in by a later start with no list at hand.
            m_files.Remove(m_waiting);
            return LauncherReplacement::Refused;
        }
        m_oldBits = platform::FilePermissions(platform::NativePath(m_launcher));
        try {
            BackUpOldLauncher();
            PlaceNewLauncher();
        } catch (...) {
            // Whatever broke off the swap, the old launcher goes back before the error does.
            if (!m_placed) {
                try {
                    PutOldLauncherBack();
                } catch (...) {
                }
            }
            Finish();
            throw;
        }
        if (!m_placed) {
            PutOldLauncherBack();
        }
        Finish();
        return m_placed ? LauncherReplacement::Replaced : LauncherReplacement::Failed;
    }

private:
    bool WaitingLauncherVouched() {
        switch (m_expected.digest.state) {
            case DigestField::State::Absent:
                return !m_expected.digestRequired;
            case DigestField::State::Malformed:
                return false;
            case DigestField::State::Valid:
                break;
        }
        return m_files.Digest(m_waiting) == std::optional<Sha256Digest>(m_expected.digest.digest);
    }

    // The old launcher goes to the backup name, by a move or else by a copy.
    void BackUpOldLauncher() {
        bool backupFromFile = true;
        if (m_files.Exists(m_launcher)) {
            backupFromFile = false;
            if (m_files.Move(m_launcher, m_backup)) {
                m_launcherChanged = true;  // it is gone from its place
            } else if (m_files.Read(m_launcher, m_oldCopy)) {
                // The launcher's own bytes are the surest copy, whether or not the backup
                // file could be written too.
                m_haveOldCopy = true;
                if (m_files.Write(m_backup, m_oldCopy) != WriteResult::Written) {
                    backupFromFile = false;
                }
            } else if (m_files.Exists(m_backup)) {
                backupFromFile = true;  // a backup left by an earlier start
            } else {
                m_noBackup = true;
            }
        }
        if (backupFromFile && m_files.Exists(m_backup)) {
            m_haveOldCopy = m_files.Read(m_backup, m_oldCopy);
            m_noBackup = !m_haveOldCopy;
        } else if (!m_files.Exists(m_backup) && !m_files.Exists(m_launcher)) {
            m_noBackup = true;
        }
    }

    // The new launcher goes to the launcher's name, by a move or else by a copy.
    void PlaceNewLauncher() {
        if (m_files.Move(m_waiting, m_launcher)) {
            m_placed = true;
            m_launcherChanged = true;
            return;
        }
        std::string newCopy;
        if (!m_files.Read(m_waiting, newCopy)) {
            return;
        }
        const WriteResult result = m_files.Write(m_launcher, newCopy);
        if (result != WriteResult::NotOpened) {
            m_launcherChanged = true;
        }
        if (result == WriteResult::Written) {
            m_placed = true;
            m_files.Remove(m_waiting);  // a failed delete does not undo the replacement
        }
    }

    // The replacement failed: the old launcher goes back, by moving the backup (after
    // removing what a failed copy left in its place) or else by writing its bytes.
    void PutOldLauncherBack() {
        if (m_launcherChanged && m_files.Exists(m_launcher)) {
            m_files.Remove(m_launcher);
        }
        if (m_files.Move(m_backup, m_launcher)) {
            m_restored = true;
            return;
        }
        if (m_noBackup) {
            return;
        }
        if (!m_haveOldCopy && m_files.Exists(m_backup)) {
            m_haveOldCopy = m_files.Read(m_backup, m_oldCopy);  // the backup was a move
        }
        if (!m_haveOldCopy) {
            return;
        }
        const WriteResult result = m_files.Write(m_launcher, m_oldCopy);
        if (result != WriteResult::NotOpened) {
            m_launcherChanged = true;
        }
        m_restored = result == WriteResult::Written;
    }

    // The backup goes unless it is the only whole copy of the old launcher left; a launcher
    // put in place keeps the permissions of the one before it.
    void Finish() {
        const bool launcherWhole = m_placed || m_restored || !m_launcherChanged;
        if (launcherWhole && m_files.Exists(m_backup)) {
            m_files.Remove(m_backup);
        }
        if (m_launcherChanged && launcherWhole) {
            platform::SetFilePermissions(platform::NativePath(m_launcher),
                                         m_oldBits.value_or(platform::NewProgramPermissions()));
        }
    }

    LauncherFiles& m_files;
    const ExpectedLauncher& m_expected;
    const std::string m_waiting;   // T: PlayGate.exe.tmp
    const std::string m_launcher;  // E: PlayGate.exe
    const std::string m_backup;    // B: PlayGate.tmp
    std::optional<std::uint32_t> m_oldBits;
    std::string m_oldCopy;
    bool m_haveOldCopy = false;
    bool m_noBackup = false;
    bool m_placed = false;           // E holds the new launcher
    bool m_restored = false;         // E holds the old launcher again
    bool m_launcherChanged = false;  // E may no longer hold the old launcher
};

}  // namespace

std::optional<Sha256Digest> LauncherFiles::Digest(const std::string& path) {
    return Sha256OfFile(path);
}

LauncherFiles& SystemLauncherFiles() {
    static SystemFiles files;
    return files;
}

LauncherReplacement ReplaceLauncher(const std::string& appDir, const ExpectedLauncher& expected) {
    return ReplaceLauncher(appDir, SystemLauncherFiles(), expected);
}

LauncherReplacement ReplaceLauncher(const std::string& appDir, LauncherFiles& files,
                                    const ExpectedLauncher& expected) {
    return Replacement(appDir, files, expected).Run();
}

std::optional<GameCommand> GameCommandFor(const std::string& appDir, std::string_view exeFile) {
    std::vector<std::string> words =
        platform::SplitCommandLine(exeFile.empty() ? kDefaultGameCommand : exeFile);
    if (words.empty() || words.front().empty()) {
        return std::nullopt;
    }
    GameCommand command;
    command.program = platform::NativePath(appDir + words.front());
    command.arguments.assign(std::make_move_iterator(words.begin() + 1),
                             std::make_move_iterator(words.end()));
    return command;
}

std::optional<std::string> GameCommandLine(const GameCommand& command, std::string_view exeFile) {
    const std::string_view setting = exeFile.empty() ? kDefaultGameCommand : exeFile;
    // Where the first word ends, as SplitCommandLine reads it: a quoted path or a run of
    // non-blanks.
    std::size_t start = setting.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t end = std::string_view::npos;
    if (setting[start] == '"') {
        end = setting.find('"', start + 1);
        end = end == std::string_view::npos ? end : end + 1;
    } else {
        end = setting.find_first_of(" \t", start);
    }
    std::string line = '"' + command.program + '"';
    if (end != std::string_view::npos) {
        line += setting.substr(end);
    }
    std::vector<std::string> words = platform::SplitCommandLine(line);
    if (words.empty() || words.front() != command.program ||
        !std::equal(words.begin() + 1, words.end(), command.arguments.begin(),
                    command.arguments.end())) {
        return std::nullopt;
    }
    return line;
}

bool StartGame(const std::string& appDir, std::string_view exeFile) {
    const std::optional<GameCommand> command = GameCommandFor(appDir, exeFile);
    if (!command) {
        return false;
    }
    if (const std::optional<std::string> line = GameCommandLine(*command, exeFile)) {
        return platform::StartCommandLine(*line);
    }
    return platform::StartProgram(command->program, command->arguments);
}

}  // namespace orvane::update
