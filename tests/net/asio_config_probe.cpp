// Asio comes first here, before any standard header, as in files of the network layer such as
// net/socket_io.cpp; the configuration it reads must not depend on that.
#include <asio.hpp>

#include <typeinfo>

#include "tests/net/asio_config_probe.h"

namespace orvane::net::test {

const char* AsioThreadClassWhenIncludedFirst() {
    return typeid(asio::detail::thread).name();
}

}  // namespace orvane::net::test
