/*
 * Keeps the count of an update run and turns it into the figures and the text shown for it.
 * RunProgress holds a size for each entry; when a plan changes one, it sums them all again and
 * hands the new totals to OverallProgress. Update then takes files, bytes and the time, and works
 * out speed and time left from a short queue of samples. OverallProgressText only formats the
 * figures it is given.
 */
#include "app/overall_progress.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/error.h"
#include "ui/text/messages.h"
#include "update/update_list.h"

namespace orvane::app {

namespace {

// The speed is taken over this much of the recent past.
constexpr auto kSpeedWindow = std::chrono::seconds(5);
// and only once at least this much has been seen.
constexpr auto kShortestSpan = std::chrono::seconds(1);

std::string MiB(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

}  // namespace

// A negative size counts as 0 too, so the cast to unsigned cannot turn it into a huge total.
std::uint64_t EntrySize(const std::string& entry) {
    try {
        const std::int64_t size = update::ParseDecimalField(update::ParseTodoEntry(entry).size);
        return size > 0 ? static_cast<std::uint64_t>(size) : 0;
    } catch (const Error&) {
        return 0;  // the run ends at such an entry; it adds nothing to the total
    }
}

OverallProgress::OverallProgress(const std::vector<std::string>& todo, Clock::time_point start) {
    m_figures.filesTotal = todo.size();
    for (const std::string& entry : todo) {
        m_figures.bytesTotal += EntrySize(entry);
    }
    // The starting sample gives the first Update something to measure from and keeps the queue
    // from being empty.
    m_samples.emplace_back(start, 0);
}

void OverallProgress::SetTotals(std::uint64_t bytesTotal, std::uint64_t bytesReused) {
    m_figures.bytesTotal = bytesTotal;
    m_figures.bytesReused = bytesReused;
}

// The constructor leaves `reused` empty, so it is sized here before the first write. An index past
// the run is ignored.
void RunProgress::Planned(std::size_t i, std::uint64_t bytesToFetch, std::uint64_t bytesReused) {
    if (i >= sizes.size()) {
        return;
    }
    reused.resize(sizes.size());
    sizes[i] = bytesToFetch;
    reused[i] = bytesReused;
    Retotal();
}

void RunProgress::FellBack(std::size_t i) {
    if (i >= sizes.size()) {
        return;
    }
    reused.resize(sizes.size());
    sizes[i] = listed[i];
    reused[i] = 0;
    Retotal();
}

// With 1000 bytes done, a current size of 500, 300 finished and 400 on the way, this gives 1500,
// not 1700. After the last entry the size is 0 and only `doneBytes` remains.
std::uint64_t RunProgress::BytesNow(std::uint64_t currentBytes) const {
    const std::uint64_t size = filesDone < sizes.size() ? sizes[filesDone] : 0;
    return doneBytes + std::min(entryBytes + currentBytes, size);
}

// Summing afresh means that planning the same entry twice does not count it twice.
void RunProgress::Retotal() {
    std::uint64_t total = 0;
    std::uint64_t reusedTotal = 0;
    for (std::size_t n = 0; n < sizes.size(); ++n) {
        total += sizes[n];
        reusedTotal += n < reused.size() ? reused[n] : 0;
    }
    overall.SetTotals(total, reusedTotal);
}

void OverallProgress::Update(std::size_t filesDone, std::uint64_t bytesDone,
                             Clock::time_point now) {
    m_figures.filesDone = filesDone;
    // As the count never falls, the unsigned subtraction for the speed below cannot wrap.
    m_figures.bytesDone = std::max(m_figures.bytesDone, bytesDone);
    m_samples.emplace_back(now, m_figures.bytesDone);
    // The front stays the newest sample that is at least the window old. With samples at 0, 2, 6
    // and 7 s and now at 7, the one at 0 goes and the span is 5 s.
    while (m_samples.size() > 2 && now - m_samples[1].first >= kSpeedWindow) {
        m_samples.pop_front();
    }
    const auto span = now - m_samples.front().first;
    m_figures.bytesPerSecond.reset();
    m_figures.left.reset();
    if (span < kShortestSpan) {
        return;
    }
    const double seconds = std::chrono::duration<double>(span).count();
    const double speed =
        static_cast<double>(m_figures.bytesDone - m_samples.front().second) / seconds;
    m_figures.bytesPerSecond = speed;
    if (speed > 0) {
        // SetTotals may lower the total below what is already done; the rest is then 0 instead of
        // wrapping.
        const std::uint64_t rest = m_figures.bytesTotal > m_figures.bytesDone
                                       ? m_figures.bytesTotal - m_figures.bytesDone
                                       : 0;
        // Adding 0.5 rounds to the nearest second: 10 MiB at 4 MiB/s is 2.5 s, shown as 3.
        m_figures.left = std::chrono::seconds(
            static_cast<std::int64_t>(static_cast<double>(rest) / speed + 0.5));
    }
}

text::LocalText OverallProgressText(const OverallFigures& f, char langCode) {
    using text::MessageId;
    // Not yet a language letter: English, as for any box.
    text::LocalText text =
        text::FormatText(MessageId::ProgressFiles, langCode,
                         {std::to_string(f.filesDone), std::to_string(f.filesTotal),
                          MiB(f.bytesDone), MiB(f.bytesTotal)});
    const auto append = [&](MessageId id, std::initializer_list<std::string_view> args) {
        text.bytes += text::FormatText(id, langCode, args).bytes;
    };
    if (f.bytesReused > 0) {
        append(MessageId::ProgressReused, {MiB(f.bytesReused)});
    }
    if (f.bytesPerSecond) {
        append(MessageId::ProgressSpeed, {MiB(static_cast<std::uint64_t>(*f.bytesPerSecond))});
    }
    if (f.left) {
        // 200 seconds become 3 and 20.
        append(MessageId::ProgressLeft,
               {std::to_string(f.left->count() / 60), std::to_string(f.left->count() % 60)});
    }
    return text;
}

}  // namespace orvane::app
