/*
 * Polls a non-blocking socket for the scripted servers: each attempt that would block is followed
 * by a 1 ms sleep and another look at `stopping`. Other socket errors end the transfer, with false
 * from a write and with the bytes gathered so far from a read.
 */
#include "tests/support/polled_socket.h"

#include <chrono>
#include <thread>

namespace orvane::test {
namespace {

constexpr auto kPollStep = std::chrono::milliseconds(1);
constexpr std::size_t kMaxRequest = 64 * 1024;

bool WouldBlock(const asio::error_code& error) {
    return error == asio::error::would_block || error == asio::error::try_again;
}

}  // namespace

bool WriteAll(asio::ip::tcp::socket& socket, std::string_view data,
              const std::atomic<bool>& stopping) {
    while (!data.empty()) {
        if (stopping) {
            return false;
        }
        asio::error_code error;
        const std::size_t n = socket.write_some(asio::buffer(data.data(), data.size()), error);
        if (WouldBlock(error)) {
            std::this_thread::sleep_for(kPollStep);
            continue;
        }
        if (error) {
            return false;
        }
        // A write may take part of the data: if 4 of 10 bytes went out, the next turn sends the
        // other 6.
        data.remove_prefix(n);
    }
    return true;
}

std::string ReadRequestHead(asio::ip::tcp::socket& socket, const std::atomic<bool>& stopping) {
    std::string request;
    char buffer[4096];
    // The size is tested before each read, so 65535 bytes still allow one more read of up to 4096.
    while (!stopping && request.find("\r\n\r\n") == std::string::npos &&
           request.size() < kMaxRequest) {
        asio::error_code error;
        const std::size_t n = socket.read_some(asio::buffer(buffer), error);
        if (WouldBlock(error)) {
            std::this_thread::sleep_for(kPollStep);
            continue;
        }
        if (error) {
            break;
        }
        request.append(buffer, n);
    }
    return request;
}

std::string RequestPath(std::string_view request) {
    // In "GET /a.gz HTTP/1.1" the spaces are at 3 and 9, so 5 characters from 4 are taken. A
    // missing first space carries npos over to `end`.
    const std::size_t start = request.find(' ');
    const std::size_t end = start == std::string_view::npos ? start : request.find(' ', start + 1);
    return end == std::string_view::npos ? std::string()
                                         : std::string(request.substr(start + 1, end - start - 1));
}

}  // namespace orvane::test
