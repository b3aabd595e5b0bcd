#pragma once

namespace orvane::net::test {

// The name of Asio's thread class in a file that includes <asio.hpp> before any other header.
const char* AsioThreadClassWhenIncludedFirst();

}  // namespace orvane::net::test
