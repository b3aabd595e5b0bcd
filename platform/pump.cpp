/*
 * Holds one pump callback for the whole process and runs it on request, or repeatedly while a wait
 * lasts.
 */
#include "platform/pump.h"

#include <chrono>
#include <thread>
#include <utility>

namespace orvane::platform {
namespace {

PumpFunction& CurrentPump() {
    static PumpFunction pump;
    return pump;
}

}  // namespace

PumpFunction SetPump(PumpFunction pump) {
    return std::exchange(CurrentPump(), std::move(pump));
}

void Pump() {
    // Copy first: a handler run by the pump may install another one.
    PumpFunction pump = CurrentPump();
    if (pump) {
        pump();
    }
}

void WaitPumping(int milliseconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // Pumping comes before the clock is read, so a wait of zero or less still pumps once.
        Pump();
        const auto now = Clock::now();
        if (now >= deadline) {
            return;
        }
        // The last sleep shrinks to the time left: with an instant pump, 5 ms is slept as about 2,
        // 2 and 1.
        const auto left = deadline - now;
        const auto slice = std::chrono::milliseconds(kPumpIntervalMs);
        std::this_thread::sleep_for(left < slice ? left : slice);
    }
}

void SleepMilliseconds(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace orvane::platform
