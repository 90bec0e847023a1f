// SPDX-License-Identifier: GPL-3.0-or-later
// One listed row as Copy and Save give it: its cells in the columns' display order.
#include "eventlist/RowLine.h"

RowMoment MomentOf(const MessageStore& Store, qsizetype Ordinal)
{
    RowMoment Moment;
    Moment.TimeUs = Store.TimeAt(Ordinal);
    // Across a start of the clock the gap is unknown to the row: shown empty, as the first row's.
    if (Ordinal > 0 && Store.SameClock(Ordinal - 1, Ordinal)) {
        Moment.DeltaUs = Moment.TimeUs - Store.TimeAt(Ordinal - 1);
        Moment.HasDelta = true;
    }
    return Moment;
}

QString RowCellText(const RowTexts& Texts, qsizetype Number, const RowMoment& Moment, int Column)
{
    if (Column < 0 || Column >= ListColumnCount)
        return {};
    switch (ListColumns[Column].text) {
    case ColumnText::Caption: return {};
    case ColumnText::Number: return QString::number(Number);
    case ColumnText::ByteText: return Texts.ByteText;
    case ColumnText::Type: return Texts.Type;
    case ColumnText::Chn: return Texts.Chn;
    case ColumnText::Value1: return Texts.Value1;
    case ColumnText::Value2: return Texts.Value2;
    case ColumnText::Time: return TimeText(Moment.TimeUs);
    case ColumnText::Delta: return Moment.HasDelta ? DeltaText(Moment.DeltaUs) : QString();
    }
    return {};
}

bool ShowsTime(const QList<int>& Columns)
{
    return Columns.contains(TimeColumn) || Columns.contains(DeltaColumn);
}

void AppendRowLine(QString& Text, const MessageStore& Store, qsizetype Ordinal, const QList<int>& Columns)
{
    const StoredMessage Message = Store.At(Ordinal);
    const RowTexts Texts = DecodeRow(Message.Status, Message.Data1, Message.Data2);
    const RowMoment Moment = ShowsTime(Columns) ? MomentOf(Store, Ordinal) : RowMoment{};
    for (qsizetype Index = 0; Index < Columns.size(); ++Index) {
        if (Index > 0)
            Text += u'\t';
        Text += RowCellText(Texts, Ordinal + 1, Moment, Columns[Index]);
    }
}
