// SPDX-License-Identifier: GPL-3.0-or-later
// What a JACK player's cycles can lose in periods the server skipped (xruns): a client the server
// did not run in a period misses all of that period's events and nothing else.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

// The played cycles that `arrived` holds whole, by index, when it is the played cycles in their
// order with some left out; none when it is not (an event lost, changed or moved within a cycle,
// which no skipped period explains). Adjacent cycles should differ, so that a missing one is told
// from its neighbour.
template <typename Event>
std::optional<std::vector<size_t>> wholeCyclesIn(const std::vector<std::vector<Event>>& cycles,
                                                 const std::vector<Event>& arrived)
{
    size_t next = 0;
    std::vector<size_t> whole;
    for (size_t c = 0; c < cycles.size(); ++c) {
        const auto& cycle = cycles[c];
        if (cycle.size() <= arrived.size() - next
            && std::equal(cycle.begin(), cycle.end(), arrived.begin() + std::ptrdiff_t(next))) {
            next += cycle.size();
            whole.push_back(c);
        }
    }
    if (next != arrived.size())
        return std::nullopt;
    return whole;
}

// How many played cycles `arrived` misses, whole; none as for wholeCyclesIn.
template <typename Event>
std::optional<size_t> missingCycles(const std::vector<std::vector<Event>>& cycles, const std::vector<Event>& arrived)
{
    const auto whole = wholeCyclesIn(cycles, arrived);
    if (!whole)
        return std::nullopt;
    return cycles.size() - whole->size();
}

// Runs `attempt` again while it fails and the server skipped a period meanwhile (`xruns` grew), at
// most `times` in all: a skipped period loses its events inside JACK, which tells nothing of the
// monitor. Answers whether an attempt succeeded.
template <typename Xruns, typename Attempt>
bool succeedsUnlessSkipped(Xruns xruns, Attempt attempt, int times = 5)
{
    for (int n = 1;; ++n) {
        const auto before = xruns();
        if (attempt())
            return true;
        if (xruns() == before || n == times)
            return false;
    }
}
