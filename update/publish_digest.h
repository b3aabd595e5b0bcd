#pragma once

// The publisher records the SHA-256 of every served file (update/digest.h), so that a later
// publication can tell an unchanged file from a changed one of the same size.

#include <string_view>

#include "update/digest.h"

namespace orvane::update {

// Whether `text` has the form Sha256::HexDigest returns (64 lower-case hex digits).
bool IsHexDigest(std::string_view text);

}  // namespace orvane::update
