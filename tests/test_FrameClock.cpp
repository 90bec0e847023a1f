// SPDX-License-Identifier: GPL-3.0-or-later
// The arrival clock of a frame-counting server across changes of its rate.
#include "devices/FrameClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RateChange {
    quint32 rate;
    quint64 atFrame;
};

struct Reading {
    quint64 frame;
    quint64 us;
};

TEST(FrameClock, EachRateCountsFromTheTimeReachedWhenItCameIn)
{
    const struct {
        const char* name;
        std::vector<RateChange> changes;
        std::vector<Reading> readings;
    } cases[] = {
        {"one rate", {{48000, 0}}, {{0, 0}, {48000, 1'000'000}, {72000, 1'500'000}}},
        {"a rate from the start of a long uptime",
         {{48000, 0}},
         {{48000ULL * 3600 * 24 * 30, 1'000'000ULL * 3600 * 24 * 30}}},
        // Up to 96 kHz after an hour at 48 kHz: the hour stays an hour, a second more is 96,000 frames.
        {"a rate change after an hour",
         {{48000, 0}, {96000, 48000ULL * 3600}},
         {{48000ULL * 3600, 3'600'000'000ULL}, {48000ULL * 3600 + 96000, 3'601'000'000ULL}}},
        {"down to 44.1 kHz after ten seconds", {{48000, 0}, {44100, 480000}}, {{480000 + 441000, 20'000'000}}},
        {"two changes, down and up",
         {{48000, 0}, {44100, 480000}, {96000, 480000 + 441000 * 2}},
         {{480000 + 441000 * 2 + 48000, 30'500'000}}},
        // A frame a reader saw just before the change is not moved back behind the change.
        {"a frame before the change", {{48000, 0}, {96000, 96000}}, {{95000, 2'000'000}}},
        {"no rate yet", {}, {{12345, 0}}},
    };
    for (const auto& c : cases) {
        FrameClock clock;
        for (const RateChange& change : c.changes)
            clock.setRate(change.rate, change.atFrame);
        for (const Reading& reading : c.readings)
            EXPECT_EQ(clock.us(reading.frame), reading.us) << c.name << " at frame " << reading.frame;
    }
}

} // namespace
