// SPDX-License-Identifier: GPL-3.0-or-later
// The filter's rule: which messages the channel and class boxes drop, as one pure function of
// the boxes' mask and a status byte.
#include "monitor/core/FilterRule.h"

namespace {
constexpr int NoClassBox = 0;
constexpr int SystemCommandsBox = 8;
}

int ClassBoxOf(quint8 Status)
{
    if (Status < 0x80)
        return NoClassBox;
    if (Status >= 0xF0)
        return SystemCommandsBox;
    if (Status < 0xA0)
        return 1;
    return (Status >> 4) - 8;
}

bool PassesFilter(quint32 mask, quint8 Status)
{
    // System messages carry no channel in their low bits.
    if (Status < 0xF0 && (mask & ChannelBit((Status & 15) + 1)))
        return false;
    const int Box = ClassBoxOf(Status);
    return Box == NoClassBox || !(mask & ClassBit(Box));
}
