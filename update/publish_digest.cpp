/*
 * Checks the textual form of a SHA-256 digest by length and alphabet; upper-case hex is refused.
 */
#include "update/publish_digest.h"

namespace orvane::update {

bool IsHexDigest(std::string_view text) {
    if (text.size() != 64) {
        return false;
    }
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace orvane::update
