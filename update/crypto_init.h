#pragma once

namespace orvane::update {

// Initialises libgcrypt once per process (its version check must come before any other
// call); later calls do nothing. Throws std::runtime_error when the library is too old.
void InitCrypto();

}  // namespace orvane::update
