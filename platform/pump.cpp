#include "platform/pump.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace orvane::platform {
namespace {

PumpFunction& CurrentPump() {
    static PumpFunction pump;
    return pump;
}

thread_local bool t_noPump = false;

// The poster and the queue of their own are reached from every thread that posts.
struct Posting {
    std::mutex mutex;
    std::condition_variable changed;
    PostFunction poster;
    std::deque<PostedCall> queue;
    std::size_t toCome = 0;  // PostsToCome held
};

Posting& Shared() {
    static Posting posting;
    return posting;
}

// Only the window's thread runs the queue.
bool& RunningPosted() {
    static bool running = false;
    return running;
}

// Waits until a call is queued or none is to come, calling `idle` between slices; true when
// a call waits. `lock` holds the mutex.
bool WaitForCall(std::unique_lock<std::mutex>& lock, const std::function<void()>& idle) {
    Posting& posting = Shared();
    while (posting.queue.empty() && posting.toCome > 0) {
        if (!idle) {
            posting.changed.wait(lock);
            continue;
        }
        posting.changed.wait_for(lock, std::chrono::milliseconds(kIdleIntervalMs));
        if (posting.queue.empty() && posting.toCome > 0) {
            // Not under the lock: the watch may post, or stop the work that is to post.
            lock.unlock();
            idle();
            lock.lock();
        }
    }
    return !posting.queue.empty();
}

bool RunOne(const std::function<void()>& idle) {
    // A call run from inside another (by a wait of it) would break the order the poster
    // promised; the outer loop runs it next.
    if (RunningPosted()) {
        return false;
    }
    PostedCall call;
    {
        std::unique_lock<std::mutex> lock(Shared().mutex);
        if (!WaitForCall(lock, idle)) {
            return false;
        }
        call = std::move(Shared().queue.front());
        Shared().queue.pop_front();
    }
    RunningPosted() = true;
    struct Reset {
        ~Reset() { RunningPosted() = false; }
    } reset;
    call();
    return true;
}

// The calls waiting for their time, and the thread that posts each one when it comes. One
// thread for every face: PostCall is safe from any thread, so the faces need no timers of
// their own. Never destroyed: its thread may wait to the end of the process.
class Delayer {
public:
    using Clock = std::chrono::steady_clock;

    void Add(int milliseconds, PostedCall call) {
        const Clock::time_point due =
            Clock::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
        PostsToCome toCome;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Equal times keep the order of insertion.
        m_waiting.emplace(due, Waiting{std::move(call), std::move(toCome)});
        if (!m_started) {
            m_started = true;
            std::thread([this] { Run(); }).detach();
        }
        m_changed.notify_all();
    }

private:
    struct Waiting {
        PostedCall call;
        PostsToCome toCome;
    };

    void Run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (m_waiting.empty()) {
                m_changed.wait(lock);
                continue;
            }
            const Clock::time_point due = m_waiting.begin()->first;
            if (Clock::now() < due) {
                m_changed.wait_until(lock, due);
                continue;
            }
            auto node = m_waiting.extract(m_waiting.begin());
            lock.unlock();
            PostCall(std::move(node.mapped().call));
            // Released once the call is queued, so no runner returns between the two.
            node = {};
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::multimap<Clock::time_point, Waiting> m_waiting;
    bool m_started = false;
};

Delayer& TheDelayer() {
    Shared();  // the posting state is made first
    static Delayer* delayer = new Delayer;
    return *delayer;
}

}  // namespace

void PostCallAfter(int milliseconds, PostedCall call) {
    TheDelayer().Add(milliseconds, std::move(call));
}

PumpFunction SetPump(PumpFunction pump) {
    return std::exchange(CurrentPump(), std::move(pump));
}

void Pump() {
    if (t_noPump) {
        return;
    }
    // Copy first: a handler run by the pump may install another one.
    PumpFunction pump = CurrentPump();
    if (pump) {
        pump();
    }
}

NoPumpOnThisThread::NoPumpOnThisThread() : m_previous(std::exchange(t_noPump, true)) {}

NoPumpOnThisThread::~NoPumpOnThisThread() {
    t_noPump = m_previous;
}

PostFunction SetPoster(PostFunction poster) {
    std::lock_guard<std::mutex> lock(Shared().mutex);
    return std::exchange(Shared().poster, std::move(poster));
}

void PostCall(PostedCall call) {
    Posting& posting = Shared();
    PostFunction poster;
    {
        std::lock_guard<std::mutex> lock(posting.mutex);
        if (!posting.poster) {
            posting.queue.push_back(std::move(call));
            posting.changed.notify_all();
            return;
        }
        poster = posting.poster;
    }
    // Outside the lock: a poster that runs the call at once (a test's) may post again.
    poster(std::move(call));
}

PostsToCome::PostsToCome() {
    std::lock_guard<std::mutex> lock(Shared().mutex);
    ++Shared().toCome;
}

PostsToCome::PostsToCome(PostsToCome&& other) noexcept
    : m_held(std::exchange(other.m_held, false)) {}

PostsToCome::~PostsToCome() {
    if (!m_held) {
        return;
    }
    std::lock_guard<std::mutex> lock(Shared().mutex);
    --Shared().toCome;
    Shared().changed.notify_all();
}

bool RunOnePostedCall(const std::function<void()>& idle) {
    return RunOne(idle);
}

bool WaitForPostedCall() {
    std::unique_lock<std::mutex> lock(Shared().mutex);
    return WaitForCall(lock, {});
}

std::size_t RunPostedCalls(const std::function<void()>& idle) {
    std::size_t ran = 0;
    while (RunOne(idle)) {
        ++ran;
    }
    return ran;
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
