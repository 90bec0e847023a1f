// SPDX-License-Identifier: GPL-3.0-or-later
// When rows inserted into the event list reach the screen: a decision over the time since the last
// refresh alone, so that no wait is needed to check it.
#pragma once

#include <QtGlobal>

namespace RefreshPacing {

// Inserted rows reach the screen at most once per this interval, about a display's refresh: a slow
// stream would otherwise cost a paint per driver period with little new to read.
inline constexpr int IntervalMilliseconds = 33;
// Rows that came too soon after a refresh wait for the next insert once the interval is over; when
// none comes, a timer shows them this long after that refresh.
inline constexpr int LatestMilliseconds = 2 * IntervalMilliseconds;

struct Step {
    enum Kind {
        // A refresh is already due: nothing more to do.
        Nothing,
        // Too soon: the rows ride on a later insert, or on the timer started for `timerMilliseconds`.
        StartLatestTimer,
        // The interval is over (after a quiet spell too): refresh at the end of this pass, the timer
        // stopped; the end of the pass gathers a burst's rows.
        AtEndOfPass,
    } kind;
    int timerMilliseconds = 0;
    friend constexpr bool operator==(const Step&, const Step&) = default;
};

// `sinceRefresh` in milliseconds, or negative when the list never refreshed; `posted` when a refresh
// at the end of the pass is on its way; `timerRunning` when the latest refresh's timer is.
constexpr Step next(qint64 sinceRefresh, bool posted, bool timerRunning)
{
    if (posted)
        return {Step::Nothing};
    if (sinceRefresh >= 0 && sinceRefresh < IntervalMilliseconds) {
        // A stream's rows ride on the wake-ups the stream itself brings: a timer of their own would
        // wake the window once more per refresh.
        if (timerRunning)
            return {Step::Nothing};
        return {Step::StartLatestTimer, int(LatestMilliseconds - sinceRefresh)};
    }
    return {Step::AtEndOfPass};
}

}
