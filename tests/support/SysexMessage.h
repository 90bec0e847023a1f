// SPDX-License-Identifier: GPL-3.0-or-later
// A made-up system-exclusive message of any length, for feeding the sysex store.
#pragma once

#include <cstddef>
#include <vector>

// `length` bytes from F0 to F7 with manufacturer `id` and counting data bytes between.
inline std::vector<unsigned char> sysexMessage(unsigned char id, size_t length)
{
    std::vector<unsigned char> message(length);
    message.front() = 0xF0;
    message[1] = id;
    for (size_t i = 2; i + 1 < length; ++i)
        message[i] = static_cast<unsigned char>(i % 0x80);
    message.back() = 0xF7;
    return message;
}
