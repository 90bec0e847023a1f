// SPDX-License-Identifier: GPL-3.0-or-later
// The listed messages, three bytes each, in fixed-size blocks so that growth never copies or doubles.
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

// Messages are kept by ordinal, 0 being the first listed since the last Clear.
class MessageStore
{
public:
    static constexpr qsizetype RowsPerBlock = 65536;

    void Append(StoredMessage Message);
    StoredMessage At(qsizetype Ordinal) const;
    qsizetype Count() const { return MessageCount; }
    void Clear();

private:
    using Block = std::array<quint8, RowsPerBlock * 3>;

    std::vector<std::unique_ptr<Block>> Blocks;
    qsizetype MessageCount = 0;
};
