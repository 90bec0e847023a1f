// SPDX-License-Identifier: GPL-3.0-or-later
// The stored sysex messages one after another, found as a save reads the store: no index is kept.
#include "eventlist/SysexMessages.h"

#include <algorithm>

namespace {
constexpr char SysexStart = char(0xF0);
constexpr char SysexEnd = char(0xF7);
} // namespace

SysexMessages::Message SysexMessages::take()
{
    const qsizetype offset = m_next;
    qsizetype first = 1;
    const char firstByte = *m_source.piece(offset, first);
    if (firstByte == SysexEnd) {
        m_next = offset + 1;
        return {offset, 1, false};
    }
    const bool opened = firstByte == SysexStart;
    // The message ends at the first F0 or F7 after its first byte, or at a cut, or where the store did.
    const qsizetype bound = std::min(m_source.cutAfter(offset), m_source.length());
    for (qsizetype at = offset + 1; at < bound;) {
        qsizetype count = bound - at;
        const char* bytes = m_source.piece(at, count);
        const char* found = std::find_if(bytes, bytes + count, [](char byte) {
            return byte == SysexStart || byte == SysexEnd;
        });
        if (found != bytes + count) {
            const qsizetype end = at + (found - bytes) + (*found == SysexEnd ? 1 : 0);
            m_next = end;
            return {offset, end - offset, opened && *found == SysexEnd};
        }
        at += count;
    }
    m_next = bound;
    return {offset, bound - offset, false};
}
