#pragma once

// Gets started long before their bodies are needed and collected as they end: the chunks of a
// whole run go out as one stream from the moment they are planned, instead of a batch per
// rebuild that waits for the one before it and opens connections of its own.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "update/transfer.h"

namespace orvane::update {

class GetStream {
public:
    using Ticket = std::size_t;

    virtual ~GetStream() = default;
    // Starts fetching `name` (relative to the server's base address), its body at most
    // `maxBody` bytes. Gets beyond the connections at hand wait for one, in the order started.
    virtual Ticket Start(const std::string& name, std::uint64_t maxBody) = 0;
    // Runs what is ready, waiting for nothing and without pumping the window.
    virtual void Poll() = 0;
    // Whether the get has ended, whole or not.
    virtual bool Ended(Ticket ticket) const = 0;
    // Runs every get, pumping the window, until `ticket` has ended or the run is over.
    virtual void Wait(Ticket ticket) = 0;
    // The body of an ended get when it arrived whole, nothing otherwise; the get's memory goes
    // with it and its ticket is not asked again.
    virtual std::optional<std::string> Take(Ticket ticket) = 0;
    // While held, the bytes of the gets taken are counted but not yet reported to the run's
    // progress; released, what was held is reported at once. For gets made before the run's
    // progress begins.
    virtual void HoldCounts(bool hold) { (void)hold; }
};

// Several gets at once that can also run as a stream.
class StreamingGet : public ParallelGet {
public:
    // A stream of its own over the same server and settings; it outlives this object.
    virtual std::unique_ptr<GetStream> OpenStream() = 0;
};

}  // namespace orvane::update
