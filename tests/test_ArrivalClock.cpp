// SPDX-License-Identifier: GPL-3.0-or-later
// The arrival clock: times count from its last start, and nothing arrives before it.
#include "midi/ArrivalClock.h"

#include <gtest/gtest.h>

namespace {

TEST(ArrivalClock, CountsFromItsLastStartAndNeverBeforeIt)
{
    ArrivalClock clock;
    EXPECT_EQ(clock.since(1'234), 1'234) << "started at the input clock's zero";
    clock.restart(77'000'000);
    const struct {
        quint64 arrivalUs;
        qint64 sinceStartUs;
    } cases[] = {
        {77'000'000, 0},
        {77'000'001, 1},
        {77'000'000 + 4'000'000'000ull, 4'000'000'000},
        {76'999'990, 0}, // stamped in the driver's period that held the start
        {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clock.since(c.arrivalUs), c.sinceStartUs) << c.arrivalUs;
}

} // namespace
