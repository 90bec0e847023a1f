// SPDX-License-Identifier: GPL-3.0-or-later
// The selected rows of the event list, held as ranges of message ordinals so they follow their rows.
#include "eventlist/RowSelection.h"

#include <algorithm>

// Keeps the selected ordinals as a sorted map of closed, disjoint ranges, so the work grows with
// the number of ranges, not of rows. Selecting first cuts the span out of the map and then joins
// it to its neighbours; lookup and counting rely on ranges never overlapping.
bool RowSelection::Contains(qsizetype Ordinal) const
{
    auto After = Ranges.upper_bound(Ordinal);
    if (After == Ranges.begin())
        return false;
    return std::prev(After)->second >= Ordinal;
}

void RowSelection::Select(qsizetype First, qsizetype Last)
{
    if (First > Last)
        std::swap(First, Last);
    Unselect(First, Last);
    // With the span cleared, only a range starting at Last + 1 or ending at First - 1 can touch
    // it: holding 2-4 and 8-9, Select(5, 7) absorbs 8-9, then stretches 2-4 to 2-9.
    auto Next = Ranges.find(Last + 1);
    if (Next != Ranges.end()) {
        Last = Next->second;
        Ranges.erase(Next);
    }
    auto Before = Ranges.lower_bound(First);
    if (Before != Ranges.begin() && std::prev(Before)->second == First - 1) {
        std::prev(Before)->second = Last;
        return;
    }
    Ranges[First] = Last;
}

void RowSelection::Unselect(qsizetype First, qsizetype Last)
{
    if (First > Last)
        std::swap(First, Last);
    auto Range = Ranges.upper_bound(First);
    if (Range != Ranges.begin() && std::prev(Range)->second >= First)
        --Range;
    while (Range != Ranges.end() && Range->first <= Last) {
        const qsizetype RangeFirst = Range->first;
        const qsizetype RangeLast = Range->second;
        Range = Ranges.erase(Range);
        // Range is already past the erased entry and map inserts keep it valid. Unselecting 4-6
        // from 2-9 leaves 2-3 and 7-9.
        if (RangeFirst < First)
            Ranges[RangeFirst] = First - 1;
        if (RangeLast > Last)
            Ranges[Last + 1] = RangeLast;
    }
}

qsizetype RowSelection::Count() const
{
    qsizetype Total = 0;
    for (const auto& [First, Last] : Ranges)
        Total += Last - First + 1;
    return Total;
}

std::vector<OrdinalRange> RowSelection::RangesNewestFirst() const
{
    std::vector<OrdinalRange> Result;
    Result.reserve(Ranges.size());
    for (auto Range = Ranges.rbegin(); Range != Ranges.rend(); ++Range)
        Result.push_back({Range->first, Range->second});
    return Result;
}
