#include "net/net_error.h"

#include <asio/error.hpp>

namespace orvane::net {
namespace {

class Category : public std::error_category {
public:
    const char* name() const noexcept override { return "orvane.net"; }

    std::string message(int value) const override {
        switch (static_cast<NetError>(value)) {
            case NetError::TimedOut:
                return "The server did not answer in time";
            case NetError::LineTooLong:
                return "The server sent a line longer than 65536 bytes";
            case NetError::ReplyTooLong:
                return "The server sent a reply that does not end";
            case NetError::MalformedReply:
                return "The server sent a reply without a reply code";
            case NetError::NotConnected:
                return "Not connected";
            case NetError::NotIpv4:
                return "The connection to the server is not IPv4";
            case NetError::FileNotCreated:
                return "The local file could not be created";
            case NetError::FileNotWritten:
                return "The local file could not be written";
            case NetError::LineBreakInCommand:
                return "A name or user id contains a line break";
            case NetError::ListingTooLong:
                return "The server's name list is too long";
        }
        return "Network error";
    }
};

}  // namespace

const std::error_category& NetErrorCategory() {
    static const Category category;
    return category;
}

std::error_code make_error_code(NetError error) {
    return {static_cast<int>(error), NetErrorCategory()};
}

std::string ErrorText(const std::error_code& error) {
    // The system's wording for a peer that closed ("End of file") tells a user little.
    if (error == asio::error::eof) {
        return "The server closed the connection";
    }
    return error.message();
}

}  // namespace orvane::net
