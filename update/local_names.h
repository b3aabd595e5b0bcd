#pragma once

// The checks a name from an update list passes before AppDir is put in front of it, so that
// no list can make the patcher write, read or test a file outside the game folder.

#include <string_view>

namespace orvane::update {

// Whether a path component is a name Windows takes for a device wherever it stands (CON,
// PRN, AUX, NUL, COM1-9, LPT1-9, alone or before a dot or blank, in any case): a file opened
// under it would be the device, which may block for ever or never hold a file.
bool IsDeviceName(std::string_view component);

// Whether a name that AppDir is put in front of can reach a file outside the game folder:
// a component of dots and blanks with two or more dots (Windows drops trailing dots and
// blanks, so ".. " and "..." climb like ".."), a device name, a drive letter or stream name,
// or a NUL. Components end at every backslash and slash byte: the check of remote names.
bool ClimbsOut(std::string_view name);

// Whether a local name may be written and recorded: after its leading separators (AppDir is
// put in front, so they stay inside) it names a file below AppDir under the rules package
// members follow (IsSafeMemberName: no "..", no drive or stream name, no component ending in
// a dot or blank, no NUL), and does not end in a separator.
bool IsUsableLocalName(std::string_view name);

// Whether a local name may be opened to check what is installed under it: a usable local name
// none of whose components is a device name. Components end at separators as the name code
// page splits them, so the second byte of a Big5 character ends none.
bool IsCheckableLocalName(std::string_view name);

}  // namespace orvane::update
