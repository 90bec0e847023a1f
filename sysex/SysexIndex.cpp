// SPDX-License-Identifier: GPL-3.0-or-later
// Where each system-exclusive message stands in the sysex store, found as the store grows.
#include "sysex/SysexIndex.h"

#include <algorithm>

namespace {
constexpr unsigned char SysexStart = 0xF0;
constexpr unsigned char SysexEnd = 0xF7;
}

void SysexIndex::extend(const char* store, qsizetype length, const std::vector<qsizetype>& cuts)
{
    extend([store](qsizetype offset, qsizetype&) { return store + offset; }, length, cuts);
}

void SysexIndex::extend(const Pieces& store, qsizetype length, const std::vector<qsizetype>& cuts)
{
    // A cut past `length` stays unread until a later call whose bytes reach it.
    for (; m_cutsRead < qsizetype(cuts.size()) && cuts[size_t(m_cutsRead)] <= length; ++m_cutsRead) {
        // Scanning stops exactly at the cut, so `m_open` tells whether it falls inside a message.
        // With F0 01 02 F7 and a cut at 2, message 0 is damaged with length 2, and 02 F7 forms an
        // incomplete one.
        scan(store, cuts[size_t(m_cutsRead)]);
        if (m_open) {
            m_endings.back() = SysexEnding::Damaged;
            m_open = false;
        }
    }
    scan(store, length);
}

void SysexIndex::clear()
{
    // Emptied for good, as the store is: a flood's index would otherwise stay allocated.
    std::vector<qsizetype>().swap(m_starts);
    std::vector<SysexEnding>().swap(m_endings);
    m_scanned = 0;
    m_cutsRead = 0;
    m_open = false;
}

qsizetype SysexIndex::lengthOf(qsizetype message) const
{
    // Messages leave no gaps, so each ends where the next starts; the last ends at `m_scanned` and
    // lengthens as scanning goes on.
    const qsizetype end = message + 1 < messageCount() ? offsetOf(message + 1) : m_scanned;
    return end - offsetOf(message);
}

void SysexIndex::scan(const Pieces& store, qsizetype upTo)
{
    while (m_scanned < upTo) {
        qsizetype count = upTo - m_scanned;
        // `store` may lower `count` to what its block holds; the outer loop then asks for the
        // rest.
        const auto* bytes = reinterpret_cast<const unsigned char*>(store(m_scanned, count));
        for (const qsizetype end = m_scanned + count; m_scanned < end; ++m_scanned, ++bytes) {
            const unsigned char byte = *bytes;
            // This runs before the F7 check, so a stray F7 gets its own one-byte message and
            // `m_endings.back()` exists.
            if (!m_open || byte == SysexStart)
                startMessage(m_scanned, byte == SysexStart);
            if (byte == SysexEnd) {
                m_endings.back() = m_openedByStart ? SysexEnding::Complete : SysexEnding::Incomplete;
                m_open = false;
            }
        }
    }
}

void SysexIndex::startMessage(qsizetype offset, bool byStart)
{
    m_openedByStart = byStart;
    m_starts.push_back(offset);
    // Provisional: stays if another F0 comes before the F7.
    m_endings.push_back(SysexEnding::Incomplete);
    m_open = true;
}
