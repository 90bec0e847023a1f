// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: decoding any three bytes gives a well-formed row.
#include "monitor/core/RowText.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// The byte text spells the three bytes it was made from, in hex, decimal and binary.
void CheckByteText(const QString& Text, const quint8 (&Bytes)[3])
{
    Require(Text.size() == ByteTextLength);
    Require(Text[12] == QChar(0x00B7) && Text[26] == QChar(0x00B7));
    for (int Index = 0; Index < 3; ++Index) {
        bool Ok = false;
        Require(Text[4 * Index] == u'x');
        Require(Text.mid(4 * Index + 1, 2).toInt(&Ok, 16) == Bytes[Index] && Ok);
        Require(Text.mid(14 + 4 * Index, 3).toInt(&Ok, 10) == Bytes[Index] && Ok);
        Require(Text.mid(28 + 9 * Index, 8).toInt(&Ok, 2) == Bytes[Index] && Ok);
        Require(Text.mid(28 + 9 * Index, 8) == ByteToBin(Bytes[Index]));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 3)
        return 0;
    const quint8 Bytes[3] = { Data[0], Data[1], Data[2] };
    const RowTexts Row = DecodeRow(Bytes[0], Bytes[1], Bytes[2]);
    CheckByteText(Row.ByteText, Bytes);
    Require(!Row.Type.isEmpty() && !Row.Chn.isEmpty() && !Row.Value2.isEmpty());
    // Only a controller number of 128 or more leaves Value 1 empty.
    Require(Row.Value1.isEmpty() == ((Bytes[0] & 0xF0) == 0xB0 && Bytes[1] >= 128));
    return 0;
}
