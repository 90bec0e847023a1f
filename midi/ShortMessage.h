// SPDX-License-Identifier: GPL-3.0-or-later
// How many bytes of a short message the monitor sends on, judged by its status byte.
#pragma once

#include <QtGlobal>

// A status byte 0x80 and up goes out with the length its kind has: three for notes, key
// aftertouch, controllers, pitch bend and song position, two for program change, channel
// aftertouch, quarter frame and song select, one for every other system byte (the undefined
// ones and a lone end of exclusive included). A message that begins with a data byte goes
// out as the `receivedLength` bytes (1 to 3) it arrived with, or as all three when that count
// is unknown (0) or out of range.
int ShortMessageLength(quint8 status, int receivedLength);
