#pragma once

#include <chrono>

#include "platform/pump.h"

namespace orvane::net {

// Measures how long the window went without a pump call: installs a pump that records the
// gap since the previous call and then calls the pump it replaced. For benchmarks and
// tests; the previous pump is put back when the meter goes.
class PumpGapMeter {
public:
    PumpGapMeter();
    ~PumpGapMeter();
    PumpGapMeter(const PumpGapMeter&) = delete;
    PumpGapMeter& operator=(const PumpGapMeter&) = delete;

    // Starts a new measurement now.
    void Reset();
    // The longest gap seen since the last Reset, including the one still open.
    std::chrono::microseconds Longest() const;
    // Pump calls since the last Reset.
    long long Calls() const { return m_calls; }

private:
    using Clock = std::chrono::steady_clock;
    void OnPump();

    platform::PumpFunction m_previous;
    Clock::time_point m_last;
    Clock::duration m_longest{};
    long long m_calls = 0;
};

}  // namespace orvane::net
