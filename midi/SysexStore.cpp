// SPDX-License-Identifier: GPL-3.0-or-later
// The sysex store: the received system-exclusive bytes in arrival order, when each run of them came,
// where a loss cut a message short, and what the store refused once full.
#include "midi/SysexStore.h"

#include <algorithm>

namespace {
constexpr char SysexStart = char(0xF0);
constexpr char SysexEnd = char(0xF7);
}

void SysexStore::beginRun(qint64 timeUs, qint64 clockStartUs)
{
    m_runs.push_back({qsizetype(m_bytes.size()), timeUs});
    if (m_clockRuns.empty() || m_clockRuns.back().startUs != clockStartUs)
        m_clockRuns.push_back({qsizetype(m_bytes.size()), clockStartUs});
}

void SysexStore::refuse(const char* bytes, qsizetype count)
{
    if (!m_full && bytes[0] != SysexStart && !m_bytes.empty() && m_bytes.back() != SysexEnd) {
        m_cuts.push_back(qsizetype(m_bytes.size()));
        ++m_refused;
    }
    m_full = true;
    m_refused += quint64(std::count(bytes, bytes + count, SysexStart));
}

void SysexStore::cutAtEnd()
{
    // Bytes of the message cleared away before its cut leave nothing to mark.
    const auto end = qsizetype(m_bytes.size());
    if (end > 0 && (m_cuts.empty() || m_cuts.back() != end))
        m_cuts.push_back(end);
}

void SysexStore::clear()
{
    m_length = 0;
    m_bytes = TSysexArray();
    std::vector<Run>().swap(m_runs);
    m_clockRuns.clear();
    std::vector<qsizetype>().swap(m_cuts);
    m_full = false;
    ++m_clears;
}

qint64 SysexStore::clockStartAt(qsizetype offset) const
{
    const auto later = std::upper_bound(m_clockRuns.begin(), m_clockRuns.end(), offset,
                                        [](qsizetype o, const ClockRun& run) { return o < run.offset; });
    return later == m_clockRuns.begin() ? 0 : std::prev(later)->startUs;
}

qint64 SysexStore::timeAt(qsizetype offset) const
{
    const auto later = std::upper_bound(m_runs.begin(), m_runs.end(), offset,
                                        [](qsizetype o, const Run& run) { return o < run.offset; });
    return later == m_runs.begin() ? 0 : std::prev(later)->timeUs;
}
