// SPDX-License-Identifier: GPL-3.0-or-later
// The listed messages, three bytes each, in fixed-size blocks so that growth never copies or doubles.
#include "eventlist/MessageStore.h"

void MessageStore::Append(StoredMessage Message)
{
    const qsizetype Offset = MessageCount % RowsPerBlock;
    if (Offset == 0)
        // Uninitialised on purpose: pages are touched only as rows arrive.
        Blocks.push_back(std::make_unique_for_overwrite<Block>());
    quint8* Row = Blocks.back()->data() + Offset * 3;
    Row[0] = Message.Status;
    Row[1] = Message.Data1;
    Row[2] = Message.Data2;
    ++MessageCount;
}

StoredMessage MessageStore::At(qsizetype Ordinal) const
{
    const quint8* Row = Blocks[Ordinal / RowsPerBlock]->data() + (Ordinal % RowsPerBlock) * 3;
    return {Row[0], Row[1], Row[2]};
}

void MessageStore::Clear()
{
    Blocks.clear();
    Blocks.shrink_to_fit();
    MessageCount = 0;
}
