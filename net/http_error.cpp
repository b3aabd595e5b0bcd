#include "net/http_error.h"

#include <string>

namespace orvane::net {
namespace {

class Category : public std::error_category {
public:
    const char* name() const noexcept override { return "orvane.http"; }

    std::string message(int value) const override {
        switch (static_cast<HttpError>(value)) {
            case HttpError::EmptyUrl:
                return "No URL was given";
            case HttpError::HttpsNotSupported:
                return "https URLs are not supported";
            case HttpError::MalformedUrl:
                return "The URL is not of the form http://host/path";
            case HttpError::InvalidPort:
                return "The URL names an invalid port";
            case HttpError::LineBreakInUrl:
                return "The URL contains a line break";
            case HttpError::HeaderLineTooLong:
                return "The server sent a header line longer than 65536 bytes";
            case HttpError::HeaderTooLong:
                return "The server sent a reply header that does not end";
            case HttpError::HeaderCut:
                return "The server closed the connection inside the reply header";
            case HttpError::BodyTooLarge:
                return "The reply is too large to be held in memory";
            case HttpError::BodyOverAnnounced:
                return "The server sent more than the size it announced (Content-Length)";
            case HttpError::BodyOverLimit:
                return "The file is larger than the patcher's size limit";
            case HttpError::BodyOverSize:
                return "The server sent more than the size expected of the file";
            case HttpError::Busy:
                return "Another HTTP transfer is still running";
            case HttpError::NotHttpReply:
                return "The server's reply is not HTTP (its first line carries no status code)";
            case HttpError::RangeMismatch:
                return "The server sent another part of the file than the rest that was asked for";
            case HttpError::BodyCut:
                return "The server closed the connection before the whole file had arrived";
        }
        return "HTTP error";
    }
};

}  // namespace

const std::error_category& HttpErrorCategory() {
    // Error codes compare equal only when their categories are the same object, so one static
    // serves all callers; it is built on the first call.
    static const Category category;
    return category;
}

std::error_code make_error_code(HttpError error) {
    return {static_cast<int>(error), HttpErrorCategory()};
}

}  // namespace orvane::net
