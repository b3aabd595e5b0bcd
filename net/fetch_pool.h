#pragma once

// What the update run's fetch-ahead and the chunk gets need of a transfer of many files at
// once, whatever the protocol: start a fetch into a sink, run the fetches, read how each ended.
// HttpFetchPool implements it over HTTP; a pool of FTP sessions does over FTP.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "net/socket_io.h"

namespace orvane::net {

// Receives the body of one fetch as it arrives.
class FetchSink {
public:
    virtual ~FetchSink() = default;
    // A new attempt begins at the file's first byte: whatever the sink held is void.
    virtual void Restart() = 0;
    // The next body bytes of the current attempt.
    virtual void Body(std::string_view bytes) = 0;
    // How many of the file's first bytes the sink already holds (from an earlier attempt or
    // run), which an attempt may ask the server to skip. A server that sends the whole file
    // anyway gets Restart() first. 0: the whole file is wanted.
    virtual std::uint64_t HeldBytes() const { return 0; }
};

// How one fetch ended, or how far it has come.
struct FetchResult {
    bool done = false;
    // An attempt read a reply of code 298 or below to the end of its connection.
    bool succeeded = false;
    int replyCode = 0;  // of the last attempt whose status line arrived
    // Its Content-Length (0 when it had none). An attempt that continues the bytes its sink
    // held counts as the whole file: the file's size here, and the held bytes received.
    std::uint64_t byteTotal = 0;
    std::uint64_t bytesReceived = 0;  // body bytes of the current or last attempt
    std::error_code error;            // why the last attempt failed, if it did
    // The whole text a person sees for that failure when the pool words it (FTP: the server's
    // name with its reply line, or with the cause and what to do); empty otherwise.
    std::string failure;
    int attempts = 0;
};

class FetchPool {
public:
    using Id = std::size_t;

    virtual ~FetchPool() = default;

    // Starts fetching `name` into `sink`, which must outlive the fetch (until it is done or
    // cancelled). What `name` is depends on the pool: a whole URL over HTTP, the remote name
    // over FTP. `sizeLimit`, unless kNoSizeLimit, is the size expected of the file: a body
    // running past it fails the attempt.
    virtual Id Start(std::string name, FetchSink& sink, std::uint64_t sizeLimit = kNoSizeLimit) = 0;

    // The largest body a fetch without a size limit accepts.
    virtual void SetMaxBody(std::uint64_t bytes) = 0;
    // The slowest transfer an attempt keeps up. Time in which the pool was not run at all
    // (its caller was busy applying a file) does not count against it.
    virtual void SetMinRate(const RateFloor& floor) = 0;

    virtual const FetchResult& Result(Id id) const = 0;
    // Fetches started and not yet done.
    virtual std::size_t Running() const = 0;

    // Runs whatever is ready for up to `slice`, without pumping the window.
    virtual void Poll(std::chrono::milliseconds slice) = 0;
    // Runs whatever is ready until `id` is done or `slice` has passed, without pumping the
    // window; returns at once when `id` is done, after running what else is ready.
    virtual void PollFor(Id id, std::chrono::milliseconds slice) = 0;
    // Runs what is ready now, for at most `budget`, waiting for nothing: for callers busy
    // with other work that look in on the fetches between its slices.
    virtual void PollReady(std::chrono::milliseconds budget) { Poll(budget); }
    // Runs every fetch until `id` is done, pumping the window between slices.
    virtual void Wait(Id id) = 0;
    // Stops a fetch at once: its sink is not called again, and it is done with
    // operation_aborted.
    virtual void Cancel(Id id) = 0;
    virtual void CancelAll() = 0;
};

}  // namespace orvane::net
