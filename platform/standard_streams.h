#pragma once

namespace orvane::platform {

// Makes standard input, output and error carry bytes unchanged. On Windows they start in
// text mode, which writes LF as CR LF and ends reading at the first Ctrl-Z (0x1A); elsewhere
// they already carry bytes, and nothing changes. For command-line programs whose output is
// compared or piped byte for byte.
void UseBinaryStandardStreams();

}  // namespace orvane::platform
