// SPDX-License-Identifier: GPL-3.0-or-later
// One listed row as Copy and Save give it: its cells in the columns' display order.
#pragma once

#include "eventlist/MessageStore.h"
#include "monitor/RowText.h"

#include <QList>
#include <QString>

// The text of logical column `Column` of the row numbered `Number` (1 is the number, 2 to 6 the
// decoded texts, any other is empty).
QString RowCellText(const RowTexts& Texts, qsizetype Number, int Column);

// Copy's line of the message with ordinal `Ordinal`: the cells of `Columns` tab-separated.
void AppendRowLine(QString& Text, StoredMessage Message, qsizetype Ordinal, const QList<int>& Columns);
