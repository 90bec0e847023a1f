// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding one short message into the cell texts of its event-list row.
#include "monitor/core/RowText.h"

#include "monitor/core/DecodeTables.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// Every cell other than the byte text is one of a few hundred short texts. They are made
// once, at compile time, and handed out without copying, so that painting a row costs a
// single allocation.
struct ShortText {
    char16_t Chars[12] {};
    qsizetype Length = 0;

    constexpr void Append(QStringView Text)
    {
        for (qsizetype Index = 0; Index < Text.size(); ++Index)
            Chars[Length++] = Text.utf16()[Index];
    }

    constexpr void AppendNumber(int Number)
    {
        if (Number < 0) {
            Chars[Length++] = u'-';
            Number = -Number;
        }
        if (Number >= 100)
            Chars[Length++] = char16_t(u'0' + Number / 100);
        if (Number >= 10)
            Chars[Length++] = char16_t(u'0' + Number / 10 % 10);
        Chars[Length++] = char16_t(u'0' + Number % 10);
    }

    QString ToString() const { return QString::fromRawData(reinterpret_cast<const QChar*>(Chars), Length); }
};

using ByteTexts = std::array<ShortText, 256>;
using ChannelTexts = std::array<ShortText, 16>;

constexpr ByteTexts MakeDecimalTexts()
{
    ByteTexts Texts;
    for (int Value = 0; Value < 256; ++Value)
        Texts[Value].AppendNumber(Value);
    return Texts;
}

// "60 (C4)": the number, then its name and octave, note 60 being C4.
constexpr ByteTexts MakeNoteTexts()
{
    ByteTexts Texts;
    for (int Note = 0; Note < 256; ++Note) {
        Texts[Note].AppendNumber(Note);
        Texts[Note].Append(u" (");
        Texts[Note].Append(NoteNames[Note % 12]);
        Texts[Note].AppendNumber(Note / 12 - 1);
        Texts[Note].Append(u")");
    }
    return Texts;
}

constexpr ByteTexts MakeBinaryTexts()
{
    ByteTexts Texts;
    for (int Value = 0; Value < 256; ++Value)
        for (int Bit = 7; Bit >= 0; --Bit)
            Texts[Value].Append((Value >> Bit) & 1 ? u"1" : u"0");
    return Texts;
}

// Channels are counted 1 to 16 for channel messages; a status byte below 0x80 shows its
// low four bits as they are, after a question mark.
constexpr ChannelTexts MakeChannelTexts(QStringView Prefix, int FirstNumber)
{
    ChannelTexts Texts;
    for (int Channel = 0; Channel < 16; ++Channel) {
        Texts[Channel].Append(Prefix);
        Texts[Channel].AppendNumber(Channel + FirstNumber);
    }
    return Texts;
}

constexpr ByteTexts DecimalTexts = MakeDecimalTexts();
constexpr ByteTexts NoteTexts = MakeNoteTexts();
constexpr ByteTexts BinaryTexts = MakeBinaryTexts();
constexpr ChannelTexts ChannelNumbers = MakeChannelTexts(u"", 1);
constexpr ChannelTexts UnknownChannelNumbers = MakeChannelTexts(u"?", 0);

constexpr char16_t HexDigits[] = u"0123456789ABCDEF";

// The byte text with every digit at its place; the digits are then written over it.
constexpr char16_t ByteTextPattern[] = u"x00 x00 x00 \u00B7 000 000 000 \u00B7 00000000 00000000 00000000";
static_assert(std::size(ByteTextPattern) == ByteTextLength + 1);
constexpr int HexStart = 1, DecimalStart = 14, BinaryStart = 28;
constexpr int HexStride = 4, DecimalStride = 4, BinaryStride = 9;

// "x92 x3C x64 · 146 060 100 · 10010010 00111100 01100100", written into one buffer.
QString ByteText(quint8 Status, quint8 Data1, quint8 Data2)
{
    const quint8 Bytes[3] = { Status, Data1, Data2 };
    QString Text(ByteTextLength, Qt::Uninitialized);
    char16_t* Chars = reinterpret_cast<char16_t*>(Text.data());
    std::copy_n(ByteTextPattern, ByteTextLength, Chars);
    for (int Index = 0; Index < 3; ++Index) {
        const int Byte = Bytes[Index];
        char16_t* Hex = Chars + HexStart + HexStride * Index;
        Hex[0] = HexDigits[Byte >> 4];
        Hex[1] = HexDigits[Byte & 15];
        char16_t* Decimal = Chars + DecimalStart + DecimalStride * Index;
        Decimal[0] = char16_t(u'0' + Byte / 100);
        Decimal[1] = char16_t(u'0' + Byte / 10 % 10);
        Decimal[2] = char16_t(u'0' + Byte % 10);
        char16_t* Binary = Chars + BinaryStart + BinaryStride * Index;
        for (int Bit = 0; Bit < 8; ++Bit)
            Binary[Bit] = char16_t(u'0' + ((Byte >> (7 - Bit)) & 1));
    }
    return Text;
}

// Value 1 of a channel message: a note, a controller, or the plain number.
QString ChannelValue1(int Class, quint8 Data1)
{
    switch (Class) {
    case 0x8:
    case 0x9:
    case 0xA:
        return NoteTexts[Data1].ToString();
    case 0xB:
        return ControllerName(Data1);
    default:
        return DecimalTexts[Data1].ToString();
    }
}

} // namespace

RowTexts DecodeRow(quint8 Status, quint8 Data1, quint8 Data2)
{
    const int Channel = Status & 15;
    if (Status < 0x80) {
        return { ByteText(Status, Data1, Data2), QStringLiteral("uknown"), UnknownChannelNumbers[Channel].ToString(),
            DecimalTexts[Data1].ToString(), DecimalTexts[Data2].ToString() };
    }
    if (Status >= 0xF0) {
        // The data bytes of a system message show only in the byte text.
        const QString Dash = QStringLiteral("-");
        return { ByteText(Status, Data1, Data2), TableText(SystemMessageTypes[Status - 0xF0]), Dash, Dash, Dash };
    }
    const int Class = Status >> 4;
    const bool NoteOnWithoutVelocity = Class == 0x9 && Data2 == 0;
    return { ByteText(Status, Data1, Data2), TableText(ChannelMessageTypes[NoteOnWithoutVelocity ? 0 : Class - 8]),
        ChannelNumbers[Channel].ToString(), ChannelValue1(Class, Data1), DecimalTexts[Data2].ToString() };
}

QString ByteToBin(quint8 Value)
{
    return BinaryTexts[Value].ToString();
}
