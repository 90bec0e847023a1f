// SPDX-License-Identifier: GPL-3.0-or-later
// The handling of one received short message: filter verdict, event row.
#include "monitor/core/MessageHandler.h"

void HandleMidiMessage(MessageHandlerHost& Host, quint8 Status, quint8 Data1, quint8 Data2)
{
    if (!Host.PassedFilter())
        return;
    Host.InsertRow(Status, Data1, Data2);
    if (Host.RowCount() > RowsWithoutScrollBar)
        Host.SetListWidth(ListWidthWithScrollBar);
}
