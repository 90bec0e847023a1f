// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM and SIGINT become one call on the UI thread's event loop, never a call inside the handler.
#include "widgets/TerminationSignals.h"

#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

class TerminationSignalsTest : public ::testing::TestWithParam<int> {};

TEST_P(TerminationSignalsTest, SignalCallsOnTheEventLoop)
{
    int calls = 0;
    QThread* calledOn = nullptr;
    TerminationSignals watch([&] {
        ++calls;
        calledOn = QThread::currentThread();
    });
    std::raise(GetParam());
    EXPECT_EQ(calls, 0) << "the handler itself only wakes the loop";
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, 5000));
    EXPECT_EQ(calledOn, QThread::currentThread());

    std::raise(GetParam());
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 2; }, 5000)) << "a second signal calls again";
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsTest, ::testing::Values(SIGTERM, SIGINT));

} // namespace
