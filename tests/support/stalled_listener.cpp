#include "tests/support/stalled_listener.h"

namespace orvane::test {

StalledListener::StalledListener() : m_acceptor(m_context) {
    const asio::ip::tcp::endpoint any(asio::ip::make_address_v4("127.0.0.1"), 0);
    m_acceptor.open(any.protocol());
    m_acceptor.bind(any);
    m_acceptor.listen(0);
    // Connections that fill the backlog: started, never waited for.
    m_fillers.reserve(2);
    for (int i = 0; i < 2; ++i) {
        m_fillers.emplace_back(m_context);
        m_fillers.back().async_connect(m_acceptor.local_endpoint(), [](const asio::error_code&) {});
    }
}

}  // namespace orvane::test
