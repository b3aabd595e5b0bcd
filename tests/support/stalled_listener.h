#pragma once

#include <asio.hpp>

#include <cstdint>
#include <vector>

namespace orvane::test {

// A loopback listener whose backlog is full: further connection requests are dropped, so a
// client's TCP connect to Port() hangs until its own time-out.
class StalledListener {
public:
    StalledListener();
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;

    std::uint16_t Port() const { return m_acceptor.local_endpoint().port(); }

private:
    asio::io_context m_context;  // never run: nothing is ever accepted
    asio::ip::tcp::acceptor m_acceptor;
    std::vector<asio::ip::tcp::socket> m_fillers;
};

}  // namespace orvane::test
