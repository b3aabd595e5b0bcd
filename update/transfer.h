#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "update/entry_file_sink.h"

namespace orvane::update {

// What one HTTP get of the update run left behind.
struct HttpGetResult {
    HttpGetResult() = default;
    HttpGetResult(bool succeeded, std::uint64_t byteTotal, std::uint64_t bytesReceived,
                  std::string failure = {}, std::error_code failureCause = {})
        : GetSucceeded(succeeded),
          ByteTotal(byteTotal),
          BytesReceived(bytesReceived),
          Failure(std::move(failure)),
          FailureCause(failureCause) {}

    bool GetSucceeded = false;        // the server answered with a successful reply
    std::uint64_t ByteTotal = 0;      // the reply's announced length (0 when it had none)
    std::uint64_t BytesReceived = 0;  // body bytes that actually arrived
    std::string Failure;              // why the last attempt failed, when the client knows
    // Failure as the client's code, when it came from one: the shell says it in the player's
    // language, Failure stays the English of the logs.
    std::error_code FailureCause;
};

// Several HTTP gets at once, for the many small files of a rebuild from chunks.
class ParallelGet {
public:
    virtual ~ParallelGet() = default;
    // Fetches every one of `names` (relative to the server's base address), several at once,
    // each body at most `maxBody` bytes, and returns what arrived whole, by position: nothing
    // for a name that failed. May pump the window while it waits; returns early, with
    // nothing for the names left, once the run is over.
    virtual std::vector<std::optional<std::string>> GetAll(const std::vector<std::string>& names,
                                                           std::uint64_t maxBody) = 0;
};

// The transfer the update run applies its entries through: the FTP client or the HTTP client
// of the server the check settled on. The launcher shell implements it with the net/ clients;
// tests implement it with a fake. Both operations may pump the window, so any handler can run
// while they wait.
class Transfer {
public:
    virtual ~Transfer() = default;

    // True when the update list came over HTTP: entries are then fetched with Get, otherwise
    // with Download.
    virtual bool HttpMode() const = 0;

    // FTP: downloads `remoteName` into the file at `localPath` (a program path: AppDir
    // followed by a name with backslashes), created or emptied. Returns the byte total the
    // client reports after the download, that is what arrived. Raises orvane::Error with the
    // server's reply text (or the client's own reason) when the download fails. A download
    // that runs past `sizeLimit` bytes (the entry's size) is stopped there and returns what
    // arrived, more than the limit; the file then holds at most the limit.
    virtual std::int64_t Download(const std::string& remoteName, const std::string& localPath,
                                  std::uint64_t sizeLimit) = 0;

    // FTP: downloads `remoteName` into `sink` as its bytes arrive, with Download's commands,
    // byte total and errors; REST first when the sink holds the file's start. This default
    // downloads into a file beside the sink's temporary one and feeds the sink from it.
    virtual std::int64_t DownloadInto(const std::string& remoteName, EntryFileSink& sink,
                                      std::uint64_t sizeLimit);

    // HTTP: fetches the base address + `name` into `buffer`, retries included. `buffer` is
    // changed only by a successful get; nothing is raised, the result tells what happened. A
    // body announced or running past `sizeLimit` bytes (the entry's size) fails the get, with
    // ByteTotal or BytesReceived past the limit.
    virtual HttpGetResult Get(std::string_view name, std::string& buffer,
                              std::uint64_t sizeLimit) = 0;

    // HTTP: as Get, with the body streamed into `sink` (restarted at each attempt's body) rather
    // than held, so a file of any size costs no memory; its size is bounded by `sizeLimit`
    // alone. The update run fetches its entries one at a time with it. This form holds the
    // body in memory and hands it over once complete, for transfers that cannot stream.
    virtual HttpGetResult GetInto(std::string_view name, EntryFileSink& sink,
                                  std::uint64_t sizeLimit) {
        std::string body;
        HttpGetResult got = Get(name, body, sizeLimit);
        sink.Restart();
        sink.Body(body);
        return got;
    }

    // Several gets at once (HTTP, or FTP sessions of their own) when the settings allow them;
    // nullptr gets one at a time.
    virtual ParallelGet* Parallel() { return nullptr; }

    // Called between slices of long local work (cutting or rebuilding a large file): lets the
    // window handle what is waiting, and answers true once the run is over, which stops it.
    virtual bool Breathe() { return false; }
};

}  // namespace orvane::update
