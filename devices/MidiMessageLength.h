// SPDX-License-Identifier: GPL-3.0-or-later
// How many bytes a MIDI message has, told by its status byte: the one table of it.
#pragma once

#include <cstddef>

// Three for notes, key aftertouch, controllers, pitch bend and song position; two for program
// change, channel aftertouch, quarter frame and song select; one for every other status byte
// (the start and end of system exclusive, the undefined ones, real time). A data byte (below
// 0x80) has no kind: 0.
constexpr size_t MidiMessageLength(unsigned char status)
{
    if (status < 0x80)
        return 0;
    if (status < 0xF0)
        return (status & 0xE0) == 0xC0 ? 2 : 3;
    if (status == 0xF1 || status == 0xF3)
        return 2;
    return status == 0xF2 ? 3 : 1;
}
