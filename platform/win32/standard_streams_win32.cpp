/*
 * Flushes each stream before its mode changes, so output already buffered still goes out under the
 * old mode.
 */
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <initializer_list>

#include "platform/standard_streams.h"

namespace orvane::platform {

void UseBinaryStandardStreams() {
    for (std::FILE* stream : {stdin, stdout, stderr}) {
        std::fflush(stream);
        _setmode(_fileno(stream), _O_BINARY);
    }
}

}  // namespace orvane::platform
