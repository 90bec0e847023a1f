// SPDX-License-Identifier: GPL-3.0-or-later
// Where each system-exclusive message stands in the sysex store, found as the store grows.
#pragma once

#include <QtGlobal>

#include <vector>

// A message runs from F0 to the next F7. A new F0 before the F7 starts the next message and
// leaves the one before incomplete; bytes that come outside F0 ... F7 form a message of their own.
class SysexIndex {
public:
    // Reads bytes [byteCount(), length) of `store`; the bytes before must be unchanged.
    void extend(const char* store, qsizetype length);
    void clear();

    qsizetype messageCount() const { return qsizetype(m_starts.size()); }
    qsizetype byteCount() const { return m_scanned; }
    qsizetype offsetOf(qsizetype message) const { return m_starts[size_t(message)]; }
    qsizetype lengthOf(qsizetype message) const;
    // Runs from F0 to F7; a message without its F7 can still grow only when it is the last one.
    bool isComplete(qsizetype message) const { return m_complete[size_t(message)]; }

private:
    void startMessage(qsizetype offset, bool byStart);

    // The store holds fewer than 2^31 bytes (its length is a 32-bit count).
    std::vector<quint32> m_starts;
    std::vector<bool> m_complete;
    qsizetype m_scanned = 0;
    bool m_open = false;
    bool m_openedByStart = false;
};
