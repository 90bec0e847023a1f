// SPDX-License-Identifier: GPL-3.0-or-later
// One listed row as Copy and Save give it: its cells in the columns' display order.
#include "eventlist/RowLine.h"

RowMoment MomentOf(const MessageStore& Store, qsizetype Ordinal)
{
    RowMoment Moment;
    Moment.TimeUs = Store.TimeAt(Ordinal);
    if (Ordinal > 0) {
        Moment.DeltaUs = Moment.TimeUs - Store.TimeAt(Ordinal - 1);
        Moment.HasDelta = true;
    }
    return Moment;
}

QString RowCellText(const RowTexts& Texts, qsizetype Number, const RowMoment& Moment, int Column)
{
    switch (Column) {
    case 1: return QString::number(Number);
    case 2: return Texts.ByteText;
    case 3: return Texts.Type;
    case 4: return Texts.Chn;
    case 5: return Texts.Value1;
    case 6: return Texts.Value2;
    case TimeColumn: return TimeText(Moment.TimeUs);
    case DeltaColumn: return Moment.HasDelta ? DeltaText(Moment.DeltaUs) : QString();
    default: return {};
    }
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
