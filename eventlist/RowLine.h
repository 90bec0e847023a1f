// SPDX-License-Identifier: GPL-3.0-or-later
// One listed row as Copy and Save give it: its cells in the columns' display order.
#pragma once

#include "eventlist/MessageStore.h"
#include "monitor/core/Columns.h"
#include "monitor/core/RowText.h"
#include "monitor/core/TimeText.h"

#include <QList>
#include <QString>

// When a row's message arrived: microseconds since the clock's start, and since the row before
// (none for the first row).
struct RowMoment {
    qint64 TimeUs = 0;
    qint64 DeltaUs = 0;
    bool HasDelta = false;
};

RowMoment MomentOf(const MessageStore& Store, qsizetype Ordinal);

// The text of logical column `Column` of the row numbered `Number`, as the column table says;
// empty for the caption and for a column past the table.
QString RowCellText(const RowTexts& Texts, qsizetype Number, const RowMoment& Moment, int Column);

// Whether `Columns` show a time: only then are the rows' times looked up.
bool ShowsTime(const QList<int>& Columns);

// Copy's line of the message with ordinal `Ordinal`: the cells of `Columns` tab-separated.
void AppendRowLine(QString& Text, const MessageStore& Store, qsizetype Ordinal, const QList<int>& Columns);
