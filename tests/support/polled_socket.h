#pragma once

// Steps of the scripted servers on a non-blocking socket, polled in small steps so that a
// server can be stopped at any moment.

#include <asio.hpp>

#include <atomic>
#include <string>
#include <string_view>

namespace orvane::test {

// Sends all of `data`; false when the client has gone or `stopping` is set.
bool WriteAll(asio::ip::tcp::socket& socket, std::string_view data,
              const std::atomic<bool>& stopping);

// Reads a request up to its empty line (a longer one as far as 64 KiB), or until the client
// closes or `stopping` is set.
std::string ReadRequestHead(asio::ip::tcp::socket& socket, const std::atomic<bool>& stopping);

// The path its request line names ("/a.gz"), empty when there is none.
std::string RequestPath(std::string_view request);

}  // namespace orvane::test
