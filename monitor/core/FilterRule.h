// SPDX-License-Identifier: GPL-3.0-or-later
// The filter's rule: which messages the channel and class boxes drop, as one pure function of
// the boxes' mask and a status byte.
#pragma once

#include <QtGlobal>

// The mask of the filter window's 24 boxes: bit n-1 is the class box filt(n), bit n+7 the
// channel box chn(n); a set bit drops. Bits 24-31 belong to no box.
constexpr quint32 ChannelBit(int n)
{
    return quint32{1} << (n + 7);
}

constexpr quint32 ClassBit(int n)
{
    return quint32{1} << (n - 1);
}

inline constexpr quint32 FilterMaskBits = 0xFFFFFF;

// The class box that governs a status byte: filt1 notes (0x80-0x9F), filt2 to filt6 one class
// each (0xA0-0xEF), filt8 system messages; 0 for bytes below 0x80. filt7 (system exclusive)
// governs no status byte.
int ClassBoxOf(quint8 Status);

// Whether a message with this status byte passes the boxes of `mask`: neither its channel (the
// low bits of a status byte below 0xF0, data bytes included) nor its class box is ticked.
// Any thread: applied by the driver thread as each message arrives.
bool PassesFilter(quint32 mask, quint8 Status);
