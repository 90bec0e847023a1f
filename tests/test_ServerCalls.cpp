// SPDX-License-Identifier: GPL-3.0-or-later
// The calls that wait on a server: in order on their own thread, waited for at most the bound, and
// a server that outlasted it not waited for again until its calls have ended.
#include "devices/ServerCalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto Bound = 200ms;

// A server call that does not end until the test lets it.
struct FrozenServer {
    std::promise<void> thawed;
    std::shared_future<void> thaw = thawed.get_future().share();
};

TEST(ServerCalls, CallsRunInOrderOnAThreadOfTheirOwnAndGiveTheirResult)
{
    ServerCalls calls(Bound);
    std::vector<int> order;
    const auto caller = std::this_thread::get_id();
    calls.post([&] { order.push_back(1); });
    const auto result = calls.run<int>([&] {
        order.push_back(2);
        return std::this_thread::get_id() == caller ? -1 : 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(calls.notAnswering());
}

TEST(ServerCalls, AFrozenServerIsWaitedForOnceForTheBoundAndItsLateResultIsUndone)
{
    ServerCalls calls(Bound);
    FrozenServer server;
    std::atomic<int> undone{0};
    const auto start = std::chrono::steady_clock::now();
    const auto late = calls.run<int>([&] { server.thaw.wait(); return 7; },
                                     [&](int& result) { undone = result; });
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(late.has_value());
    EXPECT_GE(waited, Bound);
    EXPECT_TRUE(calls.notAnswering());

    // Not waited for again: queued behind the frozen call, given up at once.
    const auto next = std::chrono::steady_clock::now();
    std::atomic<bool> queuedRan{false};
    EXPECT_FALSE(calls.run<bool>([&] { return queuedRan = true; }).has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - next, Bound);

    server.thawed.set_value();
    EXPECT_TRUE(calls.finish());
    EXPECT_EQ(undone.load(), 7) << "the result nobody waited for any more";
    EXPECT_TRUE(queuedRan.load()) << "the calls behind it ran once it answered";
    EXPECT_FALSE(calls.notAnswering());
    EXPECT_EQ(calls.run<int>([] { return 3; }), 3);
}

TEST(ServerCalls, CallsLeftWaitingEndAfterTheOwnerIsGone)
{
    FrozenServer server;
    std::promise<void> ended;
    {
        ServerCalls calls(Bound);
        calls.post([&, thaw = server.thaw] { thaw.wait(); });
        calls.post([&] { ended.set_value(); });
    }
    server.thawed.set_value();
    EXPECT_EQ(ended.get_future().wait_for(5s), std::future_status::ready);
}

}
