// SPDX-License-Identifier: GPL-3.0-or-later
// A short message as MM_MIM_DATA carries it: its bytes from the lowest up, the number it arrived
// with above them, and whether the filter dropped it.
#pragma once

#include "devices/MidiRecords.h"

#include <QtGlobal>

#include <cstddef>

// status | data1 << 8 | data2 << 16, `length` (1 to 3) at mm::MessageLengthShift, and
// mm::FilterDroppedFlag when `dropped`.
constexpr quint32 packShortMessage(const unsigned char* bytes, size_t length, bool dropped = false)
{
    quint32 packed = quint32(length) << mm::MessageLengthShift | (dropped ? quint32(mm::FilterDroppedFlag) : 0);
    for (size_t i = 0; i < length; ++i)
        packed |= quint32(bytes[i]) << (8 * i);
    return packed;
}

// The number of bytes a packed short message arrived with.
constexpr size_t packedLength(quintptr packed)
{
    return size_t(packed >> mm::MessageLengthShift & mm::MessageLengthMask);
}
