// SPDX-License-Identifier: GPL-3.0-or-later
// The arrival clock: times count from its last start, nothing arrives before it, and each start stands
// on one time line that never goes back.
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
        EXPECT_EQ(clock.stamp(c.arrivalUs), c.sinceStartUs) << c.arrivalUs;
}

// Each step on the input's clock, and where the clock's start then stands on the line.
TEST(ArrivalClock, RunsAndClearsFollowOnAlongOneLine)
{
    enum class Step { Start, Restart, Stop, Stamp };
    const struct {
        Step step;
        quint64 inputUs;
        qint64 pauseUs;
        qint64 sinceStartUs; // what Stamp answers
        qint64 startUs;
    } steps[] = {
        {Step::Start, 5'000'000, 0, 0, 0},
        {Step::Stamp, 6'000'000, 0, 1'000'000, 0},
        // Clear one second later on the same input: the line goes on from there.
        {Step::Restart, 7'000'000, 0, 0, 2'000'000},
        {Step::Stamp, 7'250'000, 0, 250'000, 2'000'000},
        {Step::Stamp, 6'999'000, 0, 0, 2'000'000}, // stamped in the period that held Clear
        // Stop 0.75 s after Clear; the next input's clock reads anything, 3 s later.
        {Step::Stop, 7'750'000, 0, 0, 2'000'000},
        {Step::Start, 100, 3'000'000, 0, 5'750'000},
        {Step::Stamp, 600, 0, 500, 5'750'000},
        // Stopped and run again at once on an input whose clock stood still: never back.
        {Step::Stop, 100, 0, 0, 5'750'000},
        {Step::Start, 100, 0, 0, 5'750'500},
        // A message stamped past the input's own "now" (the period's frame estimate) keeps Clear after it.
        {Step::Stamp, 2'100, 0, 2'000, 5'750'500},
        {Step::Restart, 1'100, 0, 0, 5'752'500},
    };
    ArrivalClock clock;
    int index = 0;
    for (const auto& s : steps) {
        switch (s.step) {
        case Step::Start: clock.start(s.inputUs, s.pauseUs); break;
        case Step::Restart: clock.restart(s.inputUs); break;
        case Step::Stop: clock.stop(s.inputUs); break;
        case Step::Stamp: EXPECT_EQ(clock.stamp(s.inputUs), s.sinceStartUs) << "step " << index; break;
        }
        EXPECT_EQ(clock.startUs(), s.startUs) << "step " << index;
        ++index;
    }
}

} // namespace
