// SPDX-License-Identifier: GPL-3.0-or-later
// The UI thread's wake: the first raise after a quiet spell wakes it at once, a stream wakes it
// at most once a beat, and other threads write nothing to the descriptor within a beat.
#include "wake/UiBeat.h"
#include "wake/UiWake.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class UiWakeTest : public ::testing::Test {
protected:
    UiBeat beat;
    // Takes everything at each wake, as the input hub does.
    UiWake wake{[this] {
        ++wakes;
        wake.lower();
    }, &beat};
    int wakes = 0;
};

TEST_F(UiWakeTest, TheFirstRaiseAfterAQuietSpellSignalsAtOnceAndStartsABeat)
{
    wake.raise();
    EXPECT_EQ(wake.signalCount(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wakes == 1; }, 5000));
    EXPECT_TRUE(wake.inBeat());
    // A beat without a raise ends it: the next raise signals at once again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wake.inBeat(); }, 5000));
    EXPECT_EQ(wakes, 1);
    wake.raise();
    EXPECT_EQ(wake.signalCount(), 2u);
}

TEST_F(UiWakeTest, RaisesWithinABeatLeaveTheDescriptorAloneAndWakeAtItsEnd)
{
    wake.raise();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wakes == 1; }, 5000));
    std::thread other([&] {
        for (int i = 0; i < 1000; ++i)
            wake.raise();
    });
    other.join();
    EXPECT_EQ(wake.signalCount(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wakes == 2; }, 5000));
    EXPECT_EQ(wake.signalCount(), 1u);
}

// A load can only make the beats later, never more: the bound holds on a busy machine.
TEST_F(UiWakeTest, AStreamWakesAtMostOnceABeat)
{
    std::atomic<bool> streaming{true};
    std::thread other([&] {
        while (streaming.load()) {
            wake.raise();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    QElapsedTimer elapsed;
    elapsed.start();
    QTest::qWait(500);
    streaming.store(false);
    other.join();
    const qint64 ms = elapsed.elapsed();
    EXPECT_GE(wakes, 1);
    EXPECT_LE(wakes, ms / UiWake::BeatMilliseconds + 2) << "over " << ms << " ms";
    EXPECT_LE(wake.signalCount(), 2u);
}

TEST_F(UiWakeTest, RaiseNowWakesWithinABeat)
{
    wake.raise();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wakes == 1; }, 5000));
    ASSERT_TRUE(wake.inBeat());
    wake.raiseNow();
    EXPECT_EQ(wake.signalCount(), 2u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return wakes == 2; }, 5000));
}

} // namespace
