// SPDX-License-Identifier: GPL-3.0-or-later
// The selected rows of the event list, held as ranges of message ordinals so they follow their rows.
#pragma once

#include <QtGlobal>

#include <map>
#include <vector>

// Selected ordinals from First to Last, both included.
struct OrdinalRange
{
    qsizetype First;
    qsizetype Last;
};

class RowSelection
{
public:
    bool Contains(qsizetype Ordinal) const;
    // Both bounds included, in either order.
    void Select(qsizetype First, qsizetype Last);
    void Unselect(qsizetype First, qsizetype Last);
    void Clear() { Ranges.clear(); }
    bool IsEmpty() const { return Ranges.empty(); }
    qsizetype Count() const;
    // The ranges, newest first: a copy that later changes of the selection leave alone.
    std::vector<OrdinalRange> RangesNewestFirst() const;

    // Calls Visit(Ordinal) for each selected ordinal, newest first.
    template <typename Visitor>
    void ForEachNewestFirst(Visitor Visit) const
    {
        for (auto Range = Ranges.rbegin(); Range != Ranges.rend(); ++Range)
            for (qsizetype Ordinal = Range->second; Ordinal >= Range->first; --Ordinal)
                Visit(Ordinal);
    }

private:
    // First ordinal -> last ordinal of each range; ranges never touch or overlap.
    std::map<qsizetype, qsizetype> Ranges;
};
