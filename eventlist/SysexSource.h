// SPDX-License-Identifier: GPL-3.0-or-later
// The stored sysex as a save of the whole list reads it: the store's bytes by offset, a piece at a time.
#pragma once

#include <QtGlobal>

// The window hands one in when a save begins. It keeps only how long the store was and how often it
// had been emptied then: the bytes are read as the save writes them, never copied whole, as the
// store's blocks never move while it is not emptied.
class SysexSource {
public:
    virtual ~SysexSource() = default;

    // The bytes the save holds: those stored when it began.
    virtual qsizetype length() const = 0;
    // False once the store was emptied, or went away, since the save began: its bytes are gone.
    virtual bool intact() const = 0;
    // The bytes from `offset` up to the end of their block, at most `count` of them, contiguous,
    // setting `count` to how many; only while intact().
    virtual const char* piece(qsizetype offset, qsizetype& count) const = 0;
    // The first offset after `offset` at which a loss cut a message short, or length() when none is.
    virtual qsizetype cutAfter(qsizetype offset) const = 0;
    // When the byte at `offset` arrived, on the time line of everything stored (see ArrivalClock).
    virtual qint64 lineTimeAt(qsizetype offset) const = 0;
    // Where the clock's start in force when the first byte came stands on the time line.
    virtual qint64 clockStartUs() const = 0;
};
