// SPDX-License-Identifier: GPL-3.0-or-later
// The stored sysex messages one after another, found as a save reads the store: no index is kept.
#pragma once

#include "eventlist/SysexSource.h"

// A message runs from F0 to the next F7. A new F0 before the F7 starts the next message and leaves
// the one before incomplete; bytes outside F0 ... F7 form a message of their own; a cut by a loss
// ends the message open at it (the rules of the sysex window's index).
class SysexMessages {
public:
    struct Message {
        qsizetype offset;
        qsizetype length;
        // From F0 to F7 with nothing lost.
        bool complete;
    };

    explicit SysexMessages(const SysexSource& source) : m_source(source) {}

    bool atEnd() const { return m_next >= m_source.length(); }
    // When the next message began to arrive; only before atEnd().
    qint64 nextTimeUs() const { return m_source.lineTimeAt(m_next); }
    // Finds where the next message ends and moves past it; only before atEnd() and while the source
    // is intact.
    Message take();

private:
    const SysexSource& m_source;
    qsizetype m_next = 0;
};
