#pragma once

#include <stdexcept>
#include <string>

namespace orvane {

// An error that escapes to an event handler; what() is the exact text the user will see.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace orvane
