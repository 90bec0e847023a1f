// How many bytes a packed short message puts on the wire, judged by its status byte.
#include "midi/ShortMessage.h"

int ShortMessageLength(quint32 packed)
{
    const quint32 status = packed & 0xFF;
    if (status < 0x80)
        return 0;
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
    case 0xF6:
        return 1;
    case 0xF0:
    case 0xF4:
    case 0xF5:
    case 0xF7:
        return 0;
    default:
        return 1; // 0xF8 to 0xFF: real-time messages
    }
}
