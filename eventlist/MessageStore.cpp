// SPDX-License-Identifier: GPL-3.0-or-later
// The listed messages, three bytes and an arrival time each, in fixed-size blocks so that growth never copies or doubles.
#include "eventlist/MessageStore.h"

#include <algorithm>
#include <limits>

void MessageStore::Append(StoredMessage Message, qint64 TimeUs, qint64 ClockStartUs)
{
    if (ClockRuns.empty() || ClockRuns.back().StartUs != ClockStartUs)
        ClockRuns.push_back({MessageCount, ClockStartUs});
    const qsizetype Offset = MessageCount % RowsPerBlock;
    if (Offset == 0) {
        // Uninitialised on purpose: pages are touched only as rows arrive.
        Blocks.push_back(std::make_unique_for_overwrite<Block>());
        OffsetBlocks.push_back(std::make_unique_for_overwrite<OffsetBlock>());
    }
    quint8* Row = Blocks.back()->data() + Offset * 3;
    Row[0] = Message.Status;
    Row[1] = Message.Data1;
    Row[2] = Message.Data2;
    // A stretch never spans two blocks, so a block's first stretch is found from the block alone.
    const bool Fits = !Stretches.empty() && Offset != 0 && TimeUs >= Stretches.back().BaseUs
                      && quint64(TimeUs - Stretches.back().BaseUs) <= std::numeric_limits<quint32>::max();
    if (!Fits)
        Stretches.push_back({MessageCount, TimeUs});
    (*OffsetBlocks.back())[size_t(Offset)] = quint32(TimeUs - Stretches.back().BaseUs);
    ++MessageCount;
}

StoredMessage MessageStore::At(qsizetype Ordinal) const
{
    const quint8* Row = Blocks[Ordinal / RowsPerBlock]->data() + (Ordinal % RowsPerBlock) * 3;
    return {Row[0], Row[1], Row[2]};
}

qint64 MessageStore::TimeAt(qsizetype Ordinal) const
{
    const auto Later = std::upper_bound(Stretches.begin(), Stretches.end(), Ordinal,
                                        [](qsizetype O, const Stretch& S) { return O < S.FirstOrdinal; });
    return std::prev(Later)->BaseUs + (*OffsetBlocks[Ordinal / RowsPerBlock])[size_t(Ordinal % RowsPerBlock)];
}

std::vector<MessageStore::ClockRun>::const_iterator MessageStore::ClockRunOf(qsizetype Ordinal) const
{
    return std::prev(std::upper_bound(ClockRuns.begin(), ClockRuns.end(), Ordinal,
                                      [](qsizetype O, const ClockRun& Run) { return O < Run.FirstOrdinal; }));
}

void MessageStore::Clear()
{
    Blocks.clear();
    Blocks.shrink_to_fit();
    OffsetBlocks.clear();
    OffsetBlocks.shrink_to_fit();
    Stretches.clear();
    Stretches.shrink_to_fit();
    ClockRuns.clear();
    MessageCount = 0;
}
