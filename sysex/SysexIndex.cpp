// SPDX-License-Identifier: GPL-3.0-or-later
// Where each system-exclusive message stands in the sysex store, found as the store grows.
#include "sysex/SysexIndex.h"

#include <algorithm>

namespace {
constexpr unsigned char SysexStart = 0xF0;
constexpr unsigned char SysexEnd = 0xF7;
}

void SysexIndex::extend(const char* store, qsizetype length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(store);
    for (qsizetype position = m_scanned; position < length; ++position) {
        const unsigned char byte = bytes[position];
        if (!m_open || byte == SysexStart)
            startMessage(position, byte == SysexStart);
        if (byte == SysexEnd) {
            m_complete.back() = m_openedByStart;
            m_open = false;
        }
    }
    m_scanned = std::max(m_scanned, length);
}

void SysexIndex::clear()
{
    // Emptied for good, as the store is: a flood's index would otherwise stay allocated.
    std::vector<quint32>().swap(m_starts);
    std::vector<bool>().swap(m_complete);
    m_scanned = 0;
    m_open = false;
}

qsizetype SysexIndex::lengthOf(qsizetype message) const
{
    const qsizetype end = message + 1 < messageCount() ? offsetOf(message + 1) : m_scanned;
    return end - offsetOf(message);
}

void SysexIndex::startMessage(qsizetype offset, bool byStart)
{
    m_openedByStart = byStart;
    m_starts.push_back(quint32(offset));
    m_complete.push_back(false);
    m_open = true;
}
