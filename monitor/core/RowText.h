// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding one short message into the cell texts of its event-list row.
#pragma once

#include <QString>
#include <QtGlobal>

// The cells of one event row after its number.
struct RowTexts {
    QString ByteText;
    QString Type;
    QString Chn;
    QString Value1;
    QString Value2;
};

// The byte text always has this many characters: hex, decimal and binary groups
// split by a middle dot, which stand under the same characters of the column caption.
inline constexpr qsizetype ByteTextLength = 54;

// A pure function of the three bytes; every combination gives a row.
RowTexts DecodeRow(quint8 Status, quint8 Data1, quint8 Data2);

// Eight characters "0" or "1", bit 7 first.
QString ByteToBin(quint8 Value);
