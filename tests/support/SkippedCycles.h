// SPDX-License-Identifier: GPL-3.0-or-later
// What a JACK player's cycles can lose in periods the server skipped: a client the server did not
// run in a period misses all of that period's events and nothing else.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

// The number of whole cycles missing from `arrived`, taken as the played cycles in their order with
// some left out; none when `arrived` is not that (an event lost, changed or moved within a cycle,
// which no skipped period explains). Adjacent cycles should differ, so that a missing one is told
// from its neighbour.
template <typename Event>
std::optional<size_t> missingCycles(const std::vector<std::vector<Event>>& cycles, const std::vector<Event>& arrived)
{
    size_t next = 0;
    size_t missing = 0;
    for (const auto& cycle : cycles) {
        const bool whole = cycle.size() <= arrived.size() - next
            && std::equal(cycle.begin(), cycle.end(), arrived.begin() + std::ptrdiff_t(next));
        if (whole)
            next += cycle.size();
        else
            ++missing;
    }
    if (next != arrived.size())
        return std::nullopt;
    return missing;
}
