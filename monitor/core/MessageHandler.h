// SPDX-License-Identifier: GPL-3.0-or-later
// The handling of one received short message: filter verdict, event row.
#pragma once

#include <QtGlobal>

// What the handler reads and writes, provided by the windows: the filter's verdict on the
// message at hand and the event list.
class MessageHandlerHost {
public:
    virtual ~MessageHandlerHost() = default;

    // Whether the message at hand passed the channel and class boxes in force when it arrived.
    // That verdict was taken once, as it arrived, and thru sent it then when it passed: what
    // is listed is what was echoed, also when a box changed while it was on its way.
    virtual bool PassedFilter() = 0;
    // Inserts a row for the message on top of the event list.
    virtual void InsertRow(quint8 Status, quint8 Data1, quint8 Data2) = 0;
    virtual int RowCount() = 0;
    virtual void SetListWidth(int Width) = 0;
};

// The event list is widened to make room for its scroll bar once it holds more rows
// than fit in its height.
inline constexpr int RowsWithoutScrollBar = 25;
inline constexpr int ListWidthWithScrollBar = 947;

// Drops the message when the filter dropped it at arrival, otherwise lists it on top of the
// event list.
void HandleMidiMessage(MessageHandlerHost& Host, quint8 Status, quint8 Data1, quint8 Data2);
