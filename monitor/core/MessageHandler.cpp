// SPDX-License-Identifier: GPL-3.0-or-later
// The handling of one received short message: filter, thru echo, event row.
#include "monitor/core/MessageHandler.h"

namespace {

constexpr int NoClassBox = 0;
// filt7 (system exclusive) governs no status byte: system messages all fall to filt8.
constexpr int SystemCommandsBox = 8;

// The class box that governs a status byte: filt1 notes (0x80-0x9F), filt2 to filt6 one
// class each (0xA0-0xEF), filt8 system messages; status bytes below 0x80 belong to none.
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

bool Dropped(MessageHandlerHost& Host, quint8 Status)
{
    // System messages carry no channel in their low bits.
    if (Status < 0xF0 && Host.ChannelDropped(Status & 15))
        return true;
    const int Box = ClassBoxOf(Status);
    return Box != NoClassBox && Host.ClassBoxTicked(Box);
}

} // namespace

void HandleMidiMessage(MessageHandlerHost& Host, quint8 Status, quint8 Data1, quint8 Data2)
{
    if (Dropped(Host, Status))
        return;
    if (Host.ThruTicked())
        Host.SendThru(Status, Data1, Data2);
    Host.InsertRow(Status, Data1, Data2);
    if (Host.RowCount() > RowsWithoutScrollBar)
        Host.SetListWidth(ListWidthWithScrollBar);
}
