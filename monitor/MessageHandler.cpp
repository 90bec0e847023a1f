// SPDX-License-Identifier: GPL-3.0-or-later
// The handling of one received short message: filter, thru echo, event row.
#include "monitor/MessageHandler.h"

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

bool Dropped(MessageHandlerPorts& Ports, quint8 Status)
{
    // System messages carry no channel in their low bits.
    if (Status < 0xF0 && Ports.ChannelDropped(Status & 15))
        return true;
    const int Box = ClassBoxOf(Status);
    return Box != NoClassBox && Ports.ClassBoxTicked(Box);
}

} // namespace

void HandleMidiMessage(MessageHandlerPorts& Ports, quint8 Status, quint8 Data1, quint8 Data2)
{
    if (Dropped(Ports, Status))
        return;
    if (Ports.ThruTicked())
        Ports.SendThru(Status, Data1, Data2);
    Ports.InsertRow(Status, Data1, Data2);
    if (Ports.RowCount() > RowsWithoutScrollBar)
        Ports.SetListWidth(ListWidthWithScrollBar);
}
