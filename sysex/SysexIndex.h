// SPDX-License-Identifier: GPL-3.0-or-later
// Where each system-exclusive message stands in the sysex store, found as the store grows.
#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

// How a message in the store ended.
enum class SysexEnding : quint8 {
    Complete,   // from F0 to F7
    Incomplete, // without F0 or, so far, without F7
    Damaged,    // a piece of it was lost on the way: what is kept ends at the loss
};

// A message runs from F0 to the next F7. A new F0 before the F7 starts the next message and
// leaves the one before incomplete; bytes that come outside F0 ... F7 form a message of their own.
// A cut ends the message open at its offset as damaged.
class SysexIndex {
public:
    // Gives the store's bytes from `offset` on, contiguous, setting `count` to how many it gives (at
    // least one, at most the `count` asked for): a store in blocks gives them a block at a time.
    using Pieces = std::function<const char*(qsizetype offset, qsizetype& count)>;

    // Reads bytes [byteCount(), length) of the store and the cuts not read yet of `cuts`, the
    // offsets in store order at which a message was cut short; what was read before must be unchanged.
    void extend(const Pieces& store, qsizetype length, const std::vector<qsizetype>& cuts);
    // The same over bytes held in one piece.
    void extend(const char* store, qsizetype length, const std::vector<qsizetype>& cuts);
    void clear();

    qsizetype messageCount() const { return qsizetype(m_starts.size()); }
    qsizetype byteCount() const { return m_scanned; }
    qsizetype cutCount() const { return m_cutsRead; }
    qsizetype offsetOf(qsizetype message) const { return m_starts[size_t(message)]; }
    qsizetype lengthOf(qsizetype message) const;
    // A message without its F7 can still grow only when it is the last one and not damaged.
    SysexEnding endingOf(qsizetype message) const { return m_endings[size_t(message)]; }
    bool isComplete(qsizetype message) const { return endingOf(message) == SysexEnding::Complete; }

private:
    void scan(const Pieces& store, qsizetype upTo);
    void startMessage(qsizetype offset, bool byStart);

    std::vector<qsizetype> m_starts;
    std::vector<SysexEnding> m_endings;
    qsizetype m_scanned = 0;
    qsizetype m_cutsRead = 0;
    bool m_open = false;
    bool m_openedByStart = false;
};
