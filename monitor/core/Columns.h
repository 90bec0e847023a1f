// SPDX-License-Identifier: GPL-3.0-or-later
// The event list's columns, declared once: caption, width, the text each cell shows, shown or not by default.
#pragma once

#include <cstddef>

// What a column's cells show.
enum class ColumnText {
    Caption, // the row's caption, always empty, in a column of no width
    Number,
    ByteText,
    Type,
    Chn,
    Value1,
    Value2,
    Time,  // the arrival time since the clock's start
    Delta, // the time since the row before
};

struct ColumnSpec {
    const char16_t* caption;
    int width;
    ColumnText text;
    // A column off by default is switched on and off from the header's context menu.
    bool shownByDefault;
};

// In logical order: a column's index here is its logical index in the list. The byte-text caption
// puts its middle dots above those of the cells (13th and 27th character).
inline constexpr ColumnSpec ListColumns[] = {
    {u"", 0, ColumnText::Caption, true},
    {u"#", 70, ColumnText::Number, true},
    {u"     Hex    \u00B7   Decimal   \u00B7           Binary          ", 400, ColumnText::ByteText, true},
    {u"Type", 142, ColumnText::Type, true},
    {u"Chn", 70, ColumnText::Chn, true},
    {u"Value 1", 170, ColumnText::Value1, true},
    {u"Value 2", 70, ColumnText::Value2, true},
    {u"Time", 110, ColumnText::Time, false},
    {u"Delta", 90, ColumnText::Delta, false},
};

inline constexpr int ListColumnCount = int(std::size(ListColumns));

// The logical index of the column that shows `text`.
constexpr int ColumnOf(ColumnText text)
{
    for (int column = 0; column < ListColumnCount; ++column) {
        if (ListColumns[column].text == text)
            return column;
    }
    return -1;
}

inline constexpr int NumberColumn = ColumnOf(ColumnText::Number);
inline constexpr int TimeColumn = ColumnOf(ColumnText::Time);
inline constexpr int DeltaColumn = ColumnOf(ColumnText::Delta);
