#pragma once

#include <cstddef>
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

// A call made later by the window's event loop, once the handler that posted it has returned
// to the loop (or to a wait that processes the loop's events).
using PostedCall = std::function<void()>;
using PostFunction = std::function<void(PostedCall call)>;

// Installs how calls reach the event loop (a zero-time timer of Qt, a message to a window of
// the Windows face) and returns the previous way. Without one, posted calls wait in a queue
// of their own that RunPostedCalls runs (headless mode, tests).
PostFunction SetPoster(PostFunction poster);

// Posts `call` to the event loop. Calls posted in one way run in the order they were posted.
void PostCall(PostedCall call);

// Runs the calls waiting in the queue of their own, and those they post, until it is empty;
// returns how many ran. Never runs one inside another.
std::size_t RunPostedCalls();

// Runs the first call waiting in that queue; false when there was none.
bool RunOnePostedCall();

// How long a blocking wait may go between two pump calls.
inline constexpr int kPumpIntervalMs = 2;

}  // namespace orvane::platform
