#pragma once

// The update run's overall progress: files and bytes done of the whole run, the current speed
// and the time left, and its text in the three language forms (the gauge's tool tip, and the
// progress of headless mode).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ui/text/messages.h"

namespace orvane::app {

struct OverallFigures {
    std::size_t filesDone = 0;
    std::size_t filesTotal = 0;
    std::uint64_t bytesDone = 0;
    // The sizes the list gives, as served; for a file rebuilt from chunks, the chunks it
    // fetches (before compression) instead of the whole file.
    std::uint64_t bytesTotal = 0;
    std::uint64_t bytesReused = 0;  // of files rebuilt from chunks, taken from installed ones
    // Bytes a second over the last few seconds; nothing until a second has been seen.
    std::optional<double> bytesPerSecond;
    std::optional<std::chrono::seconds> left;  // at the current speed
};

class OverallProgress {
public:
    using Clock = std::chrono::steady_clock;

    // `todo`: the run's to-do entries; their size fields give the bytes of the whole run.
    OverallProgress(const std::vector<std::string>& todo, Clock::time_point start);

    // The run's totals once its chunked entries are planned (replacing the list's sizes).
    void SetTotals(std::uint64_t bytesTotal, std::uint64_t bytesReused);
    // Where the run is now. Bytes never go back: a retried get starts over inside the count.
    void Update(std::size_t filesDone, std::uint64_t bytesDone, Clock::time_point now);
    const OverallFigures& Figures() const { return m_figures; }

private:
    OverallFigures m_figures;
    std::deque<std::pair<Clock::time_point, std::uint64_t>> m_samples;  // the speed's window
};

// The size an entry's list line gives, 0 for one that is no number.
std::uint64_t EntrySize(const std::string& entry);

// The overall progress of the run that is going on.
struct RunProgress {
    explicit RunProgress(const std::vector<std::string>& todo)
        : overall(todo, OverallProgress::Clock::now()) {
        for (const std::string& entry : todo) {
            sizes.push_back(EntrySize(entry));
        }
        listed = sizes;
    }
    // Entry `i` is rebuilt from chunks: it costs `bytesToFetch`, and `bytesReused` of it are
    // already here.
    void Planned(std::size_t i, std::uint64_t bytesToFetch, std::uint64_t bytesReused);
    // Entry `i`, planned, was fetched whole after all: it costs its listed size again.
    void FellBack(std::size_t i);
    // The bytes of the entries done, of the current entry's finished transfers and of the
    // one on its way (`currentBytes`), never more than the current entry's size.
    std::uint64_t BytesNow(std::uint64_t currentBytes) const;

    OverallProgress overall;
    std::vector<std::uint64_t> sizes;   // of each entry: the list's, or its chunks to fetch
    std::vector<std::uint64_t> listed;  // the list's size of each entry
    std::vector<std::uint64_t> reused;  // of each entry, from chunks already installed
    std::size_t filesDone = 0;
    std::uint64_t doneBytes = 0;    // the sizes of the entries done
    std::uint64_t entryBytes = 0;   // the current entry's finished transfers
    std::uint64_t transferred = 0;  // every finished transfer of the run outside fetch-ahead
    OverallProgress::Clock::time_point lastShown{};

private:
    void Retotal();
};

// "3 of 12 files, 1.2 of 500.0 MiB, 2.4 MiB/s, 3 min 20 s left" for 'n'; the traditional
// form in Big5 for 't', converted to GB2312 for 's'.
text::LocalText OverallProgressText(const OverallFigures& figures, char langCode);

}  // namespace orvane::app
