// SPDX-License-Identifier: GPL-3.0-or-later
// The handling of one received short message: filter, thru echo, event row.
#pragma once

#include <QtGlobal>

// What the handler reads and writes, provided by the windows: the filter flags, the thru
// switch and port, and the event list. Flags are read at each call, so a change applies
// from the next message on.
class MessageHandlerHost {
public:
    virtual ~MessageHandlerHost() = default;

    // The ChannelFilter flag of channel 0-15: true drops that channel's messages.
    virtual bool ChannelDropped(int Channel) = 0;
    // Whether the class box filt<Box> (1-8) is ticked: a ticked box drops its class.
    virtual bool ClassBoxTicked(int Box) = 0;
    // Whether "MIDI Thru" is ticked.
    virtual bool ThruTicked() = 0;
    // Echoes the message to the output port (nothing when that port is closed).
    virtual void SendThru(quint8 Status, quint8 Data1, quint8 Data2) = 0;
    // Inserts a row for the message on top of the event list.
    virtual void InsertRow(quint8 Status, quint8 Data1, quint8 Data2) = 0;
    virtual int RowCount() = 0;
    virtual void SetListWidth(int Width) = 0;
};

// The event list is widened to make room for its scroll bar once it holds more rows
// than fit in its height.
inline constexpr int RowsWithoutScrollBar = 25;
inline constexpr int ListWidthWithScrollBar = 947;

// Drops the message by its channel flag or class box, otherwise echoes it when thru is
// on and lists it on top of the event list.
void HandleMidiMessage(MessageHandlerHost& Host, quint8 Status, quint8 Data1, quint8 Data2);
