#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/digest.h"
#include "update/signed_list.h"

namespace orvane::update {

// The game's launcher in AppDir, the new one an update leaves waiting beside it, and the
// backup of the old one while the two are swapped.
inline constexpr std::string_view kLauncherName = "PlayGate.exe";
inline constexpr std::string_view kWaitingLauncherName = "PlayGate.exe.tmp";
inline constexpr std::string_view kLauncherBackupName = "PlayGate.tmp";

// The launcher's command line, relative to AppDir, when the EXEFILE setting is empty.
inline constexpr std::string_view kDefaultGameCommand = "playgate.exe sss";

// What ReplaceLauncher came to.
enum class LauncherReplacement {
    NotDue,    // no launcher was waiting: nothing changed
    Replaced,  // PlayGate.exe now holds the new launcher; the waiting file and backup are gone
    Failed,    // the new launcher could not be put in place: the old one stays (or was put
               // back) and the waiting file stays for the next start. The shell shows
               // "請關閉遊戲程式(PlayGate.exe)執行檔".
    Refused,   // the waiting file is not the launcher the update list names: nothing was
               // swapped, and the waiting file was removed so no later start takes it
};

// What the update list says of the waiting launcher, checked just before the swap.
struct ExpectedLauncher {
    // Its installed digest in the list (see InstalledDigestFor). A malformed one refuses it.
    DigestField digest;
    // A key is set: a waiting launcher the list gives no digest for is refused too. Without
    // one, such a launcher is swapped in unchecked, as lists without digests always were.
    bool digestRequired = false;
};

// How a write ended: whether the file could be opened at all tells whether it changed.
enum class WriteResult {
    Written,    // the file holds exactly the bytes
    NotOpened,  // the file could not be opened for writing: it is as it was
    Failed,     // opened (so emptied) but not written in full
};

// The file operations ReplaceLauncher goes through, on program paths (AppDir + name). The
// real ones act on the file system; tests put faults into them.
class LauncherFiles {
public:
    virtual ~LauncherFiles() = default;
    virtual bool Exists(const std::string& path) = 0;                       // a regular file
    virtual bool Move(const std::string& from, const std::string& to) = 0;  // fails onto a file
    virtual bool Read(const std::string& path, std::string& bytes) = 0;     // the whole file
    // Creates or truncates the file and writes the bytes, letting others read and write it.
    virtual WriteResult Write(const std::string& path, std::string_view bytes) = 0;
    virtual bool Remove(const std::string& path) = 0;
    // The SHA-256 of the whole file, read in blocks; nothing when it cannot be read.
    virtual std::optional<Sha256Digest> Digest(const std::string& path);
};

// The file system's operations.
LauncherFiles& SystemLauncherFiles();

// Puts a waiting PlayGate.exe.tmp in place of PlayGate.exe in `appDir` (which ends with its
// separator): the old launcher is moved (or copied) to PlayGate.tmp, the new one moved (or
// copied) to PlayGate.exe, and the backup removed. When the new launcher cannot be put in
// place the old one is kept or restored: the backup is removed only once PlayGate.exe holds
// a whole launcher, old or new. On POSIX the new launcher gets the permission bits of the one
// it replaces, or, when there was none, execute permission as the file creation mask allows.
// Before anything moves, the waiting file is checked against `expected`: one that fails is
// removed and touches nothing else (Refused).
LauncherReplacement ReplaceLauncher(const std::string& appDir,
                                    const ExpectedLauncher& expected = {});
LauncherReplacement ReplaceLauncher(const std::string& appDir, LauncherFiles& files,
                                    const ExpectedLauncher& expected = {});

// The game launcher's program and arguments: the first word of `exeFile` (or of
// "playgate.exe sss" when it is empty) below `appDir`, found without regard to case, and the
// other words. Only the setting is split, so blanks in AppDir do not matter; a program whose
// name has blanks is written in double quotes. Nothing when the setting has no word at all.
struct GameCommand {
    std::string program;
    std::vector<std::string> arguments;
};
std::optional<GameCommand> GameCommandFor(const std::string& appDir, std::string_view exeFile);

// The command line the launcher is started with, as WinExec takes one: the program that
// `command` names, in double quotes, then the text of `exeFile` (or of the default) after its
// first word, unchanged. Nothing when that line would not read back as `command` (a program
// path with a double quote in it).
std::optional<std::string> GameCommandLine(const GameCommand& command, std::string_view exeFile);

// Starts the game launcher without a shell, from GameCommandLine (platform::StartCommandLine:
// shown normally), or from the program and its words when there is no such line. False when
// there was nothing to start or it could not be started; the caller closes the patcher either
// way.
bool StartGame(const std::string& appDir, std::string_view exeFile);

}  // namespace orvane::update
