// How many bytes a packed short message puts on the wire, judged by its status byte.
#pragma once

#include <QtGlobal>

// Packed as status | data1 << 8 | data2 << 16; the top byte is ignored.
// 0 for what is no complete short message: data bytes as status, 0xF0 and 0xF7 (system
// exclusive travels as long data) and the undefined 0xF4 and 0xF5. A receiver could not
// take those on their own, so they are not sent at all.
int ShortMessageLength(quint32 packed);
