#pragma once

// The digests of update list lines at work: the served bytes checked before anything is
// written, and the installed files compared for a repair or a check of an installation.

#include <string>
#include <string_view>
#include <vector>

#include "update/digest.h"
#include "update/line_list.h"

namespace orvane::update {

// Whether the served bytes of a to-do entry are the ones its list line names: true when the
// line carries no served digest (field 6), false when it carries a malformed one or another
// digest. `bytes` are the file as downloaded (for "E" and "C" still compressed).
bool ServedBytesMatch(std::string_view entry, std::string_view bytes);
// The same for the SHA-256 of the served bytes, taken as they arrived.
bool ServedDigestMatches(std::string_view entry, const Sha256Digest& digest);
// The same for a downloaded file (a program path); false also when it cannot be read.
bool ServedFileMatches(std::string_view entry, const std::string& path);

// Whether the file an "E" or "O" entry installs is already in place: the entry carries a
// valid installed digest (field 7) and AppDir + its local name hashes to it. False for any
// other entry, for a local name that IsCheckableLocalName refuses (never opened), and for a
// missing or unreadable file.
bool InstalledFileMatches(std::string_view entry, const std::string& appDir);

// One file of a list that is not installed as the list says.
struct InstallMismatch {
    enum class Kind {
        Missing,  // no file under its local name
        Differs,  // its SHA-256 is not the one of field 7
        Refused,  // the name leads outside the game folder (IsCheckableLocalName): not read
    };
    std::string localName;
    Kind kind = Kind::Differs;
};

// Every "E" and "O" line of a server list (index 0, the header, is passed over) whose
// installed digest names a file that is missing or differs below `appDir`, or whose local
// name is refused (then nothing is opened or tested under it). Lines without a valid
// installed digest, and packages, cannot be checked and are not reported.
std::vector<InstallMismatch> FindInstallMismatches(const std::vector<std::string>& serverList,
                                                   const std::string& appDir);
std::vector<InstallMismatch> FindInstallMismatches(const LineList& serverList,
                                                   const std::string& appDir);

}  // namespace orvane::update
