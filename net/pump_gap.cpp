/*
 * Times the stretches between pump calls by hooking in front of the installed pump; nested meters
 * must go in reverse order of creation, because each puts back the pump it found.
 */
#include "net/pump_gap.h"

#include <algorithm>

namespace orvane::net {

PumpGapMeter::PumpGapMeter() : m_last(Clock::now()) {
    m_previous = platform::SetPump([this] { OnPump(); });
}

PumpGapMeter::~PumpGapMeter() {
    platform::SetPump(std::move(m_previous));
}

void PumpGapMeter::Reset() {
    m_last = Clock::now();
    m_longest = {};
    m_calls = 0;
}

std::chrono::microseconds PumpGapMeter::Longest() const {
    const auto open = Clock::now() - m_last;
    return std::chrono::duration_cast<std::chrono::microseconds>(std::max(m_longest, open));
}

void PumpGapMeter::OnPump() {
    // Taken before the replaced pump runs, so that pump's own running time counts towards the next
    // gap.
    const auto now = Clock::now();
    m_longest = std::max(m_longest, now - m_last);
    ++m_calls;
    m_last = now;
    if (m_previous) {
        m_previous();
    }
}

}  // namespace orvane::net
