// Posted calls without a poster: the queue of their own, its order, calls posted from calls,
// and no call run inside another; and a poster, when installed, taking every call.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace orvane::platform
