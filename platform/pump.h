#pragma once

#include <functional>

namespace orvane::platform {

// Processes the window messages that are waiting, once. The Qt layer installs the
// application's event processing; without one installed, Pump() does nothing.
using PumpFunction = std::function<void()>;

// Installs the pump (an empty function removes it) and returns the previous one.
PumpFunction SetPump(PumpFunction pump);

// Lets the window process its pending messages once.
void Pump();

// Waits about `milliseconds`, calling the pump at least every few milliseconds, so the
// window stays alive. Never spins the CPU.
void WaitPumping(int milliseconds);

// Sleeps the calling thread without pumping.
void SleepMilliseconds(int milliseconds);

// How long a blocking wait may go between two pump calls.
inline constexpr int kPumpIntervalMs = 2;

}  // namespace orvane::platform
