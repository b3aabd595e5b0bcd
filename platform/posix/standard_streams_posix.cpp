#include "platform/standard_streams.h"

namespace orvane::platform {

void UseBinaryStandardStreams() {
    // POSIX streams have no text mode.
}

}  // namespace orvane::platform
