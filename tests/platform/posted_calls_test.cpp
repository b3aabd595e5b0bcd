// Posted calls without a poster: the queue of their own, its order, calls posted from calls,
// and no call run inside another; and a poster, when installed, taking every call.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/background.h"
#include "platform/pump.h"

namespace orvane::platform {
namespace {

TEST(PostedCalls, RunInOrderWithThoseTheyPostAndNeverOneInsideAnother) {
    RunPostedCalls();  // nothing left from elsewhere
    std::vector<std::string> ran;
    PostCall([&] {
        ran.push_back("a");
        PostCall([&] { ran.push_back("c"); });
        // A wait inside a call that runs the queue (as a pump may) runs nothing: the call in
        // hand ends first.
        EXPECT_FALSE(RunOnePostedCall());
        EXPECT_EQ(RunPostedCalls(), 0u);
        ran.push_back("a done");
    });
    PostCall([&] { ran.push_back("b"); });
    EXPECT_TRUE(ran.empty());  // posted, not run
    EXPECT_TRUE(RunOnePostedCall());
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "a done"}));
    EXPECT_EQ(RunPostedCalls(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "a done", "b", "c"}));
    EXPECT_FALSE(RunOnePostedCall());
}

TEST(PostedCalls, ACallThatThrowsLeavesTheQueueUsable) {
    RunPostedCalls();
    PostCall([] { throw std::runtime_error("step failed"); });
    bool later = false;
    PostCall([&] { later = true; });
    EXPECT_THROW(RunOnePostedCall(), std::runtime_error);
    EXPECT_EQ(RunPostedCalls(), 1u);
    EXPECT_TRUE(later);
}

TEST(PostedCalls, AnInstalledPosterTakesEveryCallAndRemovedLeavesThemQueued) {
    RunPostedCalls();
    std::vector<PostedCall> taken;
    const PostFunction previous = SetPoster([&](PostedCall call) { taken.push_back(call); });
    int ran = 0;
    PostCall([&] { ++ran; });
    EXPECT_EQ(taken.size(), 1u);
    EXPECT_EQ(RunPostedCalls(), 0u);  // not in the queue of their own
    taken.front()();
    EXPECT_EQ(ran, 1);
    SetPoster(previous);
    PostCall([&] { ++ran; });
    EXPECT_EQ(taken.size(), 1u);
    EXPECT_EQ(RunPostedCalls(), 1u);
    EXPECT_EQ(ran, 2);
}

// Two threads post many calls each while the window's thread runs the queue: every call runs
// on the window's thread, each thread's in the order it posted them, and the runner waits for
// the calls still to come instead of returning on an empty queue.
TEST(PostedCalls, CallsPostedFromOtherThreadsRunOnTheWindowsThreadInTheirOrder) {
    RunPostedCalls();
    constexpr int kCalls = 20000;
    const std::thread::id window = std::this_thread::get_id();
    std::vector<std::pair<int, int>> ran;  // (thread, number), touched on the window's thread
    int elsewhere = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        PostsToCome toCome;
        threads.emplace_back([&, t, toCome = std::move(toCome)] {
            for (int i = 0; i < kCalls; ++i) {
                PostCall([&, t, i] {
                    elsewhere += std::this_thread::get_id() != window ? 1 : 0;
                    ran.emplace_back(t, i);
                });
            }
        });
    }
    EXPECT_EQ(RunPostedCalls(), 2u * kCalls);
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(elsewhere, 0);
    ASSERT_EQ(ran.size(), 2u * kCalls);
    int next[2] = {0, 0};
    for (const auto& [t, i] : ran) {
        ASSERT_EQ(i, next[t]) << "thread " << t;
        ++next[t];
    }
}

// While calls are still to come the runner calls its idle watch, outside its lock: here the
// work posts only once the watch has run, so the watch is seen to run while the runner waits.
TEST(PostedCalls, TheRunnerWatchesWhileItWaitsForCallsToCome) {
    RunPostedCalls();
    std::atomic<bool> watched{false};
    bool ran = false;
    PostsToCome toCome;
    std::thread work([&, toCome = std::move(toCome)] {
        while (!watched) {
            SleepMilliseconds(1);
        }
        PostCall([&] { ran = true; });
    });
    int watches = 0;
    EXPECT_EQ(RunPostedCalls([&] {
                  ++watches;
                  watched = true;
              }),
              1u);
    work.join();
    EXPECT_TRUE(ran);
    EXPECT_GE(watches, 1);
    // Nothing to come: the runner returns at once and watches nothing.
    EXPECT_EQ(RunPostedCalls([&] { ++watches; }), 0u);
    EXPECT_FALSE(WaitForPostedCall());
}

// --- Calls posted after a delay ---------------------------------------------------------------

// Calls given with delays are posted in the order of their times (equal delays in the order
// given), after the calls posted at once, and none before its delay has passed; the runner of
// the queue waits for them, and one may give another.
TEST(PostedCallsAfter, ComeInTheOrderOfTheirTimesAndTheRunnerWaitsForThem) {
    RunPostedCalls();
    using Clock = std::chrono::steady_clock;
    struct Row {
        const char* name;
        int delayMs;
    };
    // "late" is given first and comes last: its margin over the others' is wide enough for
    // any stall between two of these lines. The others are given in the order of their times.
    const Row rows[] = {{"late", 300}, {"soon", 0}, {"first of two", 20}, {"second of two", 20}};
    std::vector<std::string> ran;
    std::vector<std::string> early;
    // Queued before any delayed call can be.
    PostCall([&] { ran.emplace_back("at once"); });
    const Clock::time_point given = Clock::now();
    for (const Row& row : rows) {
        PostCallAfter(row.delayMs, [&, row] {
            ran.emplace_back(row.name);
            // A lower bound only: the steady clock never runs back.
            if (Clock::now() - given < std::chrono::milliseconds(row.delayMs)) {
                early.emplace_back(row.name);
            }
            if (std::string(row.name) == "late") {
                PostCallAfter(1, [&] { ran.emplace_back("given by late"); });
            }
        });
    }
    EXPECT_EQ(RunPostedCalls(), 6u);
    EXPECT_EQ(ran, (std::vector<std::string>{"at once", "soon", "first of two", "second of two",
                                             "late", "given by late"}));
    EXPECT_TRUE(early.empty()) << early.front();
    EXPECT_FALSE(WaitForPostedCall());
}

// With a poster installed (a face's), the call reaches it when its time comes, from the
// delaying thread, and never the queue of their own.
TEST(PostedCallsAfter, ReachAnInstalledPoster) {
    RunPostedCalls();
    std::mutex mutex;
    std::vector<PostedCall> taken;
    std::thread::id from;
    const PostFunction previous = SetPoster([&](PostedCall call) {
        std::lock_guard<std::mutex> lock(mutex);
        from = std::this_thread::get_id();
        taken.push_back(std::move(call));
    });
    int ran = 0;
    PostCallAfter(5, [&] { ++ran; });
    // Until it is handed over it is to come: the wait ends once the poster has it.
    EXPECT_FALSE(WaitForPostedCall());
    SetPoster(previous);
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_NE(from, std::this_thread::get_id());
    EXPECT_EQ(ran, 0);
    taken.front()();
    EXPECT_EQ(ran, 1);
}

// A pump installed on the window's thread is never run from a thread that holds
// NoPumpOnThisThread (a network operation's).
TEST(PostedCalls, AThreadWithoutPumpNeverRunsThePump) {
    int pumps = 0;
    const PumpFunction previous = SetPump([&] { ++pumps; });
    Pump();
    EXPECT_EQ(pumps, 1);
    std::thread([] {
        NoPumpOnThisThread noPump;
        Pump();
        WaitPumping(5);
    }).join();
    EXPECT_EQ(pumps, 1);
    SetPump(previous);
}

// --- Work on a thread of its own --------------------------------------------------------------

// The work's posted calls, then its end with what escaped it, run on the window's thread in
// that order; the work never pumps.
TEST(BackgroundWorkTest, ItsCallsAndThenItsEndArriveInOrder) {
    RunPostedCalls();
    int pumps = 0;
    const PumpFunction previous = SetPump([&] { ++pumps; });
    const std::thread::id window = std::this_thread::get_id();
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "fails" : "returns");
        BackgroundWork work;
        std::vector<std::string> arrived;
        bool onWindowThread = true;
        work.Start(
            [fails](const BackgroundWork::Channel& channel) {
                for (int i = 0; i < 100; ++i) {
                    channel.Post([] {});
                }
                Pump();
                if (fails) {
                    throw std::runtime_error("refused");
                }
            },
            [&](std::exception_ptr failure) {
                onWindowThread = std::this_thread::get_id() == window;
                arrived.push_back(failure ? "failed" : "done");
            });
        EXPECT_TRUE(work.Busy());
        EXPECT_EQ(RunPostedCalls(), 101u);
        EXPECT_FALSE(work.Busy());
        EXPECT_EQ(arrived, std::vector<std::string>{fails ? "failed" : "done"});
        EXPECT_TRUE(onWindowThread);
    }
    EXPECT_EQ(pumps, 0);
    SetPump(previous);
}

// Cancelled, the work sees its stop flag (here it waits for nothing else), and none of its
// posted calls nor its end runs, also those posted before the cancel.
TEST(BackgroundWorkTest, ACancelStopsTheWorkAndDropsWhatItPosted) {
    RunPostedCalls();
    BackgroundWork work;
    std::atomic<bool> posted{false};
    bool ran = false;
    bool ended = false;
    work.Start(
        [&](const BackgroundWork::Channel& channel) {
            channel.Post([&] { ran = true; });
            posted = true;
            while (!channel.StopFlag()) {
                SleepMilliseconds(1);
            }
        },
        [&](std::exception_ptr) { ended = true; });
    ASSERT_TRUE(WaitForPostedCall());
    while (!posted) {
        SleepMilliseconds(1);
    }
    work.Cancel();
    EXPECT_FALSE(work.Busy());
    RunPostedCalls();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(ended);
}

// Destroyed while its work runs, the owner stops it first; what it posted never runs.
TEST(BackgroundWorkTest, DestroyedWhileItRunsItStopsTheWork) {
    RunPostedCalls();
    bool ended = false;
    {
        BackgroundWork work;
        work.Start(
            [](const BackgroundWork::Channel& channel) {
                while (!channel.StopFlag()) {
                    SleepMilliseconds(1);
                }
            },
            [&](std::exception_ptr) { ended = true; });
    }
    RunPostedCalls();
    EXPECT_FALSE(ended);
}

}  // namespace
}  // namespace orvane::platform
