// Every file of a program must see the same Asio: its inline code is merged across files, so
// two configurations in one program mix their classes (on Windows a timer thread started as a
// POSIX thread and joined as a Windows one waited forever when an io_context was destroyed).

// Standard headers first: on mingw <memory> (like <chrono>, <mutex> or <atomic>) brings
// <pthread.h>, which changed Asio's choice.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <asio.hpp>

#include <typeinfo>

#include "tests/net/asio_config_probe.h"

namespace orvane::net {
namespace {

TEST(AsioConfigTest, TheThreadClassDoesNotDependOnWhatIsIncludedFirst) {
    EXPECT_EQ(std::string(typeid(asio::detail::thread).name()),
              std::string(test::AsioThreadClassWhenIncludedFirst()));
}

}  // namespace
}  // namespace orvane::net
