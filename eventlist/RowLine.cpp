// SPDX-License-Identifier: GPL-3.0-or-later
// One listed row as Copy and Save give it: its cells in the columns' display order.
#include "eventlist/RowLine.h"

QString RowCellText(const RowTexts& Texts, qsizetype Number, int Column)
{
    switch (Column) {
    case 1: return QString::number(Number);
    case 2: return Texts.ByteText;
    case 3: return Texts.Type;
    case 4: return Texts.Chn;
    case 5: return Texts.Value1;
    case 6: return Texts.Value2;
    default: return {};
    }
}

void AppendRowLine(QString& Text, StoredMessage Message, qsizetype Ordinal, const QList<int>& Columns)
{
    const RowTexts Texts = DecodeRow(Message.Status, Message.Data1, Message.Data2);
    for (qsizetype Index = 0; Index < Columns.size(); ++Index) {
        if (Index > 0)
            Text += u'\t';
        Text += RowCellText(Texts, Ordinal + 1, Columns[Index]);
    }
}
