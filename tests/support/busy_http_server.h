#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace orvane::test {

// An HTTP server on 127.0.0.1 and a free port that serves fixed files, one thread per
// connection, and turns away whatever comes past `capacity` connections open at once, as a
// web server with a connection limit does. It records how many were ever open at once.
class BusyHttpServer {
public:
    enum class Refusal {
        Unavailable,      // "503 Service Unavailable"
        TooManyRequests,  // "429 Too Many Requests"
        Reset,            // the connection is aborted (RST) without a reply
    };

    struct Options {
        int capacity = 4;  // connections served at once; 0 for no limit
        Refusal refusal = Refusal::Unavailable;
        // A served reply waits until this many connections have been open at once (so the
        // client's connections really overlap), or until `holdMs` has passed.
        int holdUntil = 0;
        int holdMs = 2000;
        std::set<std::string> unheld;  // paths answered at once (the update list)
        // Paths whose reply waits until this many files were served in full (or `holdMs`
        // passed), then comes in ten pieces `paceMs` apart: a slow file the others overtake.
        std::map<std::string, int> holdUntilServed;
        int paceMs = 0;
    };

    // `files`: path as the request line names it ("/a.gz") and its bytes; any other path
    // is answered 404.
    BusyHttpServer(std::map<std::string, std::string> files, Options options);
    ~BusyHttpServer();
    BusyHttpServer(const BusyHttpServer&) = delete;
    BusyHttpServer& operator=(const BusyHttpServer&) = delete;

    std::uint16_t Port() const;
    // The most connections open at once so far.
    int PeakOpen() const;
    // Connections turned away so far.
    int Refused() const;
    // Files served in full so far.
    int Served() const;
    // Replies of holdUntilServed whose count was reached before `holdMs` passed.
    int HoldsMet() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace orvane::test
