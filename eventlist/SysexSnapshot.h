// SPDX-License-Identifier: GPL-3.0-or-later
// The stored sysex as a save of the whole list takes it: the bytes, and each message with when it came.
#pragma once

#include <QByteArray>

#include <vector>

// Taken when the save begins, as the store may be emptied or refilled while the save runs.
struct SysexSnapshot {
    struct Message {
        qsizetype offset;
        qsizetype length;
        // When its first byte arrived, on the time line of everything stored (see ArrivalClock).
        qint64 lineTimeUs;
        // From F0 to F7 with nothing lost.
        bool complete;
    };

    QByteArray bytes;
    // In store order.
    std::vector<Message> messages;
    // Where the clock's start in force when the first message came stands on the time line.
    qint64 clockStartUs = 0;
};
