// SPDX-License-Identifier: GPL-3.0-or-later
// The sysex store: the received system-exclusive bytes in arrival order, when each run of them came,
// where a loss cut a message short, and what the store refused once full.
#pragma once

#include "midi/ZU_DORA_Vodadivezuz.h"

#include <vector>

class TMIDI;

class SysexStore {
public:
    // What the store holds at most by default; bytes beyond it are refused and counted.
    static constexpr qsizetype DefaultBound = qsizetype(1) << 30;

    explicit SysexStore(qsizetype bound = DefaultBound) : m_bound(bound) {}

    // Whether `count` more bytes fit under the bound; once some did not, none do until clear().
    bool takes(qsizetype count) const { return !m_full && qsizetype(m_bytes.size()) <= m_bound - count; }
    // The bytes appended from now on arrived at `timeUs`, in microseconds since the clock's start,
    // which stands at `clockStartUs` on the time line (see ArrivalClock).
    void beginRun(qint64 timeUs, qint64 clockStartUs = 0);
    void append(char byte)
    {
        m_bytes.push_back(byte);
        ++m_length;
    }
    // Turns away `count` bytes that do not fit: counts the messages they touch and cuts the one they
    // leave open, so that what is kept of it reads as damaged.
    void refuse(const char* bytes, qsizetype count);
    // A loss ended the message whose bytes came last.
    void cutAtEnd();
    // Empties the store for good, memory included: a flood's memory would otherwise stay for the run.
    void clear();

    qsizetype byteCount() const { return qsizetype(m_bytes.size()); }
    // The bytes from `offset` up to the end of their block, at most `count` of them, contiguous;
    // valid until the store is cleared.
    const char* piece(qsizetype offset, qsizetype& count) const { return m_bytes.piece(offset, count); }
    // Copies the `count` bytes from `offset` to `out`; they must lie within byteCount().
    void read(qsizetype offset, qsizetype count, char* out) const { m_bytes.read(offset, count, out); }
    // The offsets at which a message was cut short by a loss, in store order.
    const std::vector<qsizetype>& cuts() const { return m_cuts; }
    // When the byte at `offset` arrived, in microseconds since the clock's start that was in force then.
    qint64 timeAt(qsizetype offset) const;
    // When the byte at `offset` arrived on the time line, and where the clock's start in force then
    // stands on it.
    qint64 lineTimeAt(qsizetype offset) const { return clockStartAt(offset) + timeAt(offset); }
    qint64 clockStartAt(qsizetype offset) const;
    // Counts the times the store was emptied, so that a reader of it knows to start over.
    quint64 clearCount() const { return m_clears; }
    // Messages damaged or refused because the store was full, since the port object was made.
    quint64 refusedMessages() const { return m_refused; }

private:
    // The port object names the bytes, their count and the bound as fields of its own: SysexData,
    // SysexLength and SysexBound.
    friend class TMIDI;

    // When a run of bytes arrived, from its first byte on.
    struct Run {
        qsizetype offset;
        qint64 timeUs;
    };

    // Where the clock in force from a byte on started: one entry per Clear while sysex is kept.
    struct ClockRun {
        qsizetype offset;
        qint64 startUs;
    };

    TSysexArray m_bytes;
    // 64-bit: a long run fills more than 2 GiB of sysex bytes.
    qint64 m_length = 0;
    qsizetype m_bound;
    std::vector<qsizetype> m_cuts;
    std::vector<Run> m_runs;
    std::vector<ClockRun> m_clockRuns;
    quint64 m_clears = 0;
    // The store refuses bytes from when they would pass the bound until it is cleared.
    bool m_full = false;
    quint64 m_refused = 0;
};
