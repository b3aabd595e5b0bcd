#pragma once

#include <cstddef>
#include <functional>

namespace orvane::platform {

// Processes the window messages that are waiting, once. The Qt layer installs the
// application's event processing; without one installed, Pump() does nothing.
using PumpFunction = std::function<void()>;

// Installs the pump (an empty function removes it) and returns the previous one. From the
// window's thread only.
PumpFunction SetPump(PumpFunction pump);

// Lets the window process its pending messages once. Does nothing on a thread that holds a
// NoPumpOnThisThread: only the window's thread may run its messages.
void Pump();

// Held by a thread that is not the window's (a network operation's, see BackgroundWork):
// Pump() does nothing on it, so a blocking client called there never runs a handler.
class NoPumpOnThisThread {
public:
    NoPumpOnThisThread();
    ~NoPumpOnThisThread();
    NoPumpOnThisThread(const NoPumpOnThisThread&) = delete;
    NoPumpOnThisThread& operator=(const NoPumpOnThisThread&) = delete;

private:
    bool m_previous;
};

// Waits about `milliseconds`, calling the pump at least every few milliseconds, so the
// window stays alive. Never spins the CPU.
void WaitPumping(int milliseconds);

// Sleeps the calling thread without pumping.
void SleepMilliseconds(int milliseconds);

// A call made later by the window's event loop, once the handler that posted it has returned
// to the loop (or to a wait that processes the loop's events).
using PostedCall = std::function<void()>;
using PostFunction = std::function<void(PostedCall call)>;

// Installs how calls reach the event loop (a queued call of Qt, a message to a window of the
// Windows face) and returns the previous way. Without one, posted calls wait in a queue of
// their own that RunPostedCalls runs (headless mode, tests). The poster is called from any
// thread: it must be safe to call from any.
PostFunction SetPoster(PostFunction poster);

// Posts `call` to the event loop, from any thread; it runs on the window's thread. Calls
// posted from one thread run in the order they were posted.
void PostCall(PostedCall call);

// Posts `call` once about `milliseconds` have passed, from any thread, so a wait between two
// attempts is a call to come, not a loop on the stack. Calls of equal delay come in the order
// they were given. Until it is posted it counts as a PostsToCome, so a runner of the queue of
// their own waits for it. It is not cancelled: a call that touches an owner holds it weakly.
void PostCallAfter(int milliseconds, PostedCall call);

// Held by work on another thread that will post calls to the queue of their own: while one
// is held, RunPostedCalls and RunOnePostedCall wait for those calls instead of returning on
// an empty queue. Taken on the window's thread before the work starts, so no runner misses it.
class PostsToCome {
public:
    PostsToCome();
    ~PostsToCome();
    PostsToCome(PostsToCome&& other) noexcept;
    PostsToCome& operator=(PostsToCome&&) = delete;
    PostsToCome(const PostsToCome&) = delete;
    PostsToCome& operator=(const PostsToCome&) = delete;

private:
    bool m_held = true;
};

// Runs the calls waiting in the queue of their own, and those they post, until it is empty
// and no PostsToCome is held; returns how many ran. Never runs one inside another. While it
// waits for calls to come, it sleeps, and calls `idle` (when given) about every
// kIdleIntervalMs.
std::size_t RunPostedCalls(const std::function<void()>& idle = {});

// Runs the first call waiting in that queue, waiting for one while a PostsToCome is held
// (calling `idle`, when given, as RunPostedCalls does); false when there was none to come.
bool RunOnePostedCall(const std::function<void()>& idle = {});

// Waits until a call waits in that queue or none is to come; true when one waits. Runs none.
bool WaitForPostedCall();

// How long a blocking wait may go between two pump calls.
inline constexpr int kPumpIntervalMs = 2;

// How often RunPostedCalls calls its `idle` while it waits for calls to come.
inline constexpr int kIdleIntervalMs = 50;

}  // namespace orvane::platform
