// SPDX-License-Identifier: GPL-3.0-or-later
// Frames the events of one input into short messages and system-exclusive bytes.
#pragma once

#include "devices/MidiMessageLength.h"

#include <cstddef>

// Runs on the API's thread, which may be realtime: no allocation, no lock, no wait. Only the
// system-exclusive state carries over from one event to the next.
//
// - An event that is exactly one message, a status byte from 0x80 to 0xF6 other than 0xF0
//   followed by the data bytes its kind has, passes whole, its bytes as they came: a faulty
//   sender's data byte with its top bit set stays in its message. It ends a system exclusive.
// - Anything else is read as a byte stream:
//   - A status byte takes the data bytes that follow it, up to the length its kind has; a
//     message cut short by the end of the event or by the next status byte keeps the bytes it has.
//   - Data bytes with no status before them pass as they arrived, in messages of up to three.
//   - 0xF0 starts system exclusive: its bytes, up to and with 0xF7, go to the store, also across
//     events; any other status byte ends it unterminated and is read as itself.
//   - Real-time bytes (0xF8-0xFF) are messages of their own wherever they stand, also inside
//     system exclusive, which they never end, or another message, which goes on after them.
class MidiStreamParser {
public:
    // `out` takes shortMessage(const unsigned char*, size_t length 1-3) and
    // sysexBytes(const unsigned char*, size_t count >= 1), in arrival order.
    template <class Out>
    void parse(const unsigned char* bytes, size_t size, Out& out);

    bool inSysex() const { return m_inSysex; }

private:
    static constexpr bool isData(unsigned char byte) { return byte < 0x80; }
    static constexpr bool isRealTime(unsigned char byte) { return byte >= 0xF8; }
    static constexpr bool isOneWholeMessage(const unsigned char* bytes, size_t size)
    {
        return bytes[0] >= 0x80 && bytes[0] <= 0xF6 && bytes[0] != 0xF0 && size == MidiMessageLength(bytes[0]);
    }

    bool m_inSysex = false;
};

template <class Out>
void MidiStreamParser::parse(const unsigned char* bytes, size_t size, Out& out)
{
    if (size > 0 && isOneWholeMessage(bytes, size)) {
        m_inSysex = false;
        out.shortMessage(bytes, size);
        return;
    }
    size_t i = 0;
    while (i < size) {
        const unsigned char byte = bytes[i];
        if (isRealTime(byte)) {
            out.shortMessage(bytes + i, 1);
            ++i;
            continue;
        }
        if (byte == 0xF0 || (m_inSysex && (isData(byte) || byte == 0xF7))) {
            m_inSysex = true;
            size_t end = byte == 0xF0 ? i + 1 : i;
            while (end < size && isData(bytes[end]))
                ++end;
            if (end < size && bytes[end] == 0xF7) {
                ++end;
                m_inSysex = false;
            }
            out.sysexBytes(bytes + i, end - i);
            i = end;
            continue;
        }
        m_inSysex = false;
        const size_t wanted = isData(byte) ? 3 : MidiMessageLength(byte);
        unsigned char message[3] = {byte, 0, 0};
        size_t length = 1;
        for (++i; length < wanted && i < size; ++i) {
            if (isRealTime(bytes[i]))
                out.shortMessage(bytes + i, 1);
            else if (isData(bytes[i]))
                message[length++] = bytes[i];
            else
                break;
        }
        out.shortMessage(message, length);
    }
}
