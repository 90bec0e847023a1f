// SPDX-License-Identifier: GPL-3.0-or-later
// How many bytes of a short message the monitor sends on, judged by its status byte.
#include "midi/ShortMessage.h"

int ShortMessageLength(quint8 status, int receivedLength)
{
    if (status < 0x80)
        return receivedLength >= 1 && receivedLength <= 3 ? receivedLength : 3;
    if (status < 0xC0 || (status >= 0xE0 && status < 0xF0))
        return 3;
    if (status < 0xE0)
        return 2;
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        return 1;
    }
}
