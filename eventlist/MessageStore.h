// SPDX-License-Identifier: GPL-3.0-or-later
// The listed messages, three bytes and an arrival time each, in fixed-size blocks so that growth never copies or doubles.
#pragma once

#include <QtGlobal>

#include <array>
#include <memory>
#include <vector>

struct StoredMessage
{
    quint8 Status;
    quint8 Data1;
    quint8 Data2;
};

// Messages are kept by ordinal, 0 being the first listed since the last Clear. A time is kept as a
// 32-bit offset from the 64-bit base of its stretch of rows: 7 bytes a row instead of 11. A stretch
// starts with every block and wherever a time falls outside its base's 71 minutes (a slow input, or
// a clock restarted by Run), so any time in microseconds is kept exactly.
class MessageStore
{
public:
    static constexpr qsizetype RowsPerBlock = 65536;

    // `ClockStartUs`: where the clock that `TimeUs` counts from started, on the one time line of
    // everything stored (see ArrivalClock); it changes with each Run.
    void Append(StoredMessage Message, qint64 TimeUs, qint64 ClockStartUs = 0);
    StoredMessage At(qsizetype Ordinal) const;
    // Microseconds since the clock's start (Run or Clear) when the message arrived.
    qint64 TimeAt(qsizetype Ordinal) const;
    // When the message arrived on the time line.
    qint64 LineTimeAt(qsizetype Ordinal) const { return ClockRunOf(Ordinal)->StartUs + TimeAt(Ordinal); }
    qint64 ClockStartAt(qsizetype Ordinal) const { return ClockRunOf(Ordinal)->StartUs; }
    // Whether two messages' times count from the same start of the clock.
    bool SameClock(qsizetype A, qsizetype B) const { return ClockRunOf(A) == ClockRunOf(B); }
    qsizetype Count() const { return MessageCount; }
    void Clear();

private:
    using Block = std::array<quint8, RowsPerBlock * 3>;
    using OffsetBlock = std::array<quint32, RowsPerBlock>;
    struct Stretch
    {
        qsizetype FirstOrdinal;
        qint64 BaseUs;
    };
    // The messages from FirstOrdinal on count from the clock's start at StartUs.
    struct ClockRun
    {
        qsizetype FirstOrdinal;
        qint64 StartUs;
    };
    std::vector<ClockRun>::const_iterator ClockRunOf(qsizetype Ordinal) const;

    std::vector<std::unique_ptr<Block>> Blocks;
    std::vector<std::unique_ptr<OffsetBlock>> OffsetBlocks;
    std::vector<Stretch> Stretches;
    std::vector<ClockRun> ClockRuns;
    qsizetype MessageCount = 0;
};
