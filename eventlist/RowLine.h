// SPDX-License-Identifier: GPL-3.0-or-later
// One listed row as Copy and Save give it: its cells in the columns' display order.
#pragma once

#include "eventlist/MessageStore.h"
#include "monitor/RowText.h"
#include "monitor/TimeText.h"

#include <QList>
#include <QString>

// The logical columns after the decoded texts: the arrival time and the time since the row before.
inline constexpr int TimeColumn = 7;
inline constexpr int DeltaColumn = 8;

// When a row's message arrived: microseconds since the clock's start, and since the row before
// (none for the first row).
struct RowMoment {
    qint64 TimeUs = 0;
    qint64 DeltaUs = 0;
    bool HasDelta = false;
};

RowMoment MomentOf(const MessageStore& Store, qsizetype Ordinal);

// The text of logical column `Column` of the row numbered `Number` (1 is the number, 2 to 6 the
// decoded texts, 7 the time, 8 the delta, any other is empty).
QString RowCellText(const RowTexts& Texts, qsizetype Number, const RowMoment& Moment, int Column);

// Whether `Columns` show a time: only then are the rows' times looked up.
bool ShowsTime(const QList<int>& Columns);

// Copy's line of the message with ordinal `Ordinal`: the cells of `Columns` tab-separated.
void AppendRowLine(QString& Text, const MessageStore& Store, qsizetype Ordinal, const QList<int>& Columns);
