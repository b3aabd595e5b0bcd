#include "platform/pump.h"

#include <chrono>
#include <deque>
#include <thread>
#include <utility>

namespace orvane::platform {
namespace {

PumpFunction& CurrentPump() {
    static PumpFunction pump;
    return pump;
}

PostFunction& CurrentPoster() {
    static PostFunction poster;
    return poster;
}

std::deque<PostedCall>& OwnQueue() {
    static std::deque<PostedCall> queue;
    return queue;
}

bool& RunningPosted() {
    static bool running = false;
    return running;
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

PostFunction SetPoster(PostFunction poster) {
    return std::exchange(CurrentPoster(), std::move(poster));
}

void PostCall(PostedCall call) {
    if (const PostFunction& poster = CurrentPoster()) {
        poster(std::move(call));
        return;
    }
    OwnQueue().push_back(std::move(call));
}

bool RunOnePostedCall() {
    // A call run from inside another (by a wait of it) would break the order the poster
    // promised; the outer loop runs it next.
    if (RunningPosted() || OwnQueue().empty()) {
        return false;
    }
    PostedCall call = std::move(OwnQueue().front());
    OwnQueue().pop_front();
    RunningPosted() = true;
    struct Reset {
        ~Reset() { RunningPosted() = false; }
    } reset;
    call();
    return true;
}

std::size_t RunPostedCalls() {
    std::size_t ran = 0;
    while (RunOnePostedCall()) {
        ++ran;
    }
    return ran;
}

void WaitPumping(int milliseconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        Pump();
        const auto now = Clock::now();
        if (now >= deadline) {
            return;
        }
        const auto left = deadline - now;
        const auto slice = std::chrono::milliseconds(kPumpIntervalMs);
        std::this_thread::sleep_for(left < slice ? left : slice);
    }
}

void SleepMilliseconds(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace orvane::platform
