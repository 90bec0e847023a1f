// Decoding one short message into the cell texts of its event-list row.
#include "monitor/RowText.h"

#include "monitor/DecodeTables.h"

#include <algorithm>

namespace {

// Every cell other than the byte text is one of a few hundred short texts. They are made
// once, at compile time, and handed out without copying, so that painting a row costs a
// single allocation.
struct ShortText {
    // The longest text built here has ten characters, as in "255 (D#20)". Append does not check
    // for room, but the tables are evaluated at compile time, where writing past the array is an
    // error.
    char16_t Chars[12] {};
    qsizetype Length = 0;

    constexpr void Append(QStringView Text)
    {
        for (qsizetype Index = 0; Index < Text.size(); ++Index)
            Chars[Length++] = Text.utf16()[Index];
    }

    // Writes up to three digits without leading zeros. The middle digit depends on the whole
    // number, so 105 keeps its inner 0.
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

    // The string points into Chars, so this object must outlive it and its shared copies. The
    // constant tables below live as long as the program.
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
    // Covers all 256 byte values, not just the 128 MIDI notes, because DecodeRow indexes with an
    // unchecked data byte.
    for (int Note = 0; Note < 256; ++Note) {
        Texts[Note].AppendNumber(Note);
        Texts[Note].Append(u" (");
        Texts[Note].Append(NoteNames[Note % 12]);
        // Note 60 gives 60 / 12 - 1 = 4; notes 0 to 11 give octave -1, the one case that needs a
        // minus sign.
        Texts[Note].AppendNumber(Note / 12 - 1);
        Texts[Note].Append(u")");
    }
    return Texts;
}

// The highest bit comes first, so 0x92 reads 10010010.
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
constexpr char16_t MiddleDot = u'\u00B7';

// "x92 x3C x64 · 146 060 100 · 10010010 00111100 01100100"
QString ByteText(quint8 Status, quint8 Data1, quint8 Data2)
{
    const quint8 Bytes[3] = { Status, Data1, Data2 };
    // The loops write 11 + 3 + 11 + 3 + 26 = 54 characters through an unchecked pointer, so
    // ByteTextLength must be exactly that: less would overrun the buffer, more would leave
    // uninitialized characters at the end.
    QString Text(ByteTextLength, Qt::Uninitialized);
    char16_t* Out = reinterpret_cast<char16_t*>(Text.data());
    const auto Put = [&Out](char16_t Char) { *Out++ = Char; };
    const auto PutSeparator = [&Put] {
        Put(u' ');
        Put(MiddleDot);
        Put(u' ');
    };

    for (int Index = 0; Index < 3; ++Index) {
        if (Index > 0)
            Put(u' ');
        Put(u'x');
        Put(HexDigits[Bytes[Index] >> 4]);
        Put(HexDigits[Bytes[Index] & 15]);
    }
    PutSeparator();
    for (int Index = 0; Index < 3; ++Index) {
        if (Index > 0)
            Put(u' ');
        // Zeros are kept, unlike in DecimalTexts, so that the parts line up from row to row: 60
        // becomes 060.
        Put(char16_t(u'0' + Bytes[Index] / 100));
        Put(char16_t(u'0' + Bytes[Index] / 10 % 10));
        Put(char16_t(u'0' + Bytes[Index] % 10));
    }
    PutSeparator();
    for (int Index = 0; Index < 3; ++Index) {
        if (Index > 0)
            Put(u' ');
        const ShortText& Binary = BinaryTexts[Bytes[Index]];
        // Out moves past the copied digits; Put holds it by reference and so carries on from
        // there.
        Out = std::copy_n(Binary.Chars, Binary.Length, Out);
    }
    return Text;
}

} // namespace

// Splits on the status byte: below 0x80, system messages from 0xF0, then channel messages. The two
// early returns leave only 0x80 to 0xEF for the last part, which its table index relies on.
RowTexts DecodeRow(quint8 Status, quint8 Data1, quint8 Data2)
{
    RowTexts Row { ByteText(Status, Data1, Data2), {}, {}, {}, {} };
    const int Channel = Status & 15;

    if (Status < 0x80) {
        Row.Type = QStringLiteral("uknown");
        Row.Chn = UnknownChannelNumbers[Channel].ToString();
        Row.Value1 = DecimalTexts[Data1].ToString();
        Row.Value2 = DecimalTexts[Data2].ToString();
        return Row;
    }
    if (Status >= 0xF0) {
        const QString Dash = QStringLiteral("-");
        // Status 0xF8 picks entry 8, "Clock".
        Row.Type = TableText(SystemMessageTypes[Status - 0xF0]);
        Row.Chn = Dash;
        Row.Value1 = Dash;
        Row.Value2 = Dash;
        return Row;
    }

    // Class is 8 to 14 here, so Class - 8 stays within the seven type texts.
    const int Class = Status >> 4;
    const bool NoteOnWithoutVelocity = Class == 0x9 && Data2 == 0;
    Row.Type = TableText(ChannelMessageTypes[NoteOnWithoutVelocity ? 0 : Class - 8]);
    Row.Chn = ChannelNumbers[Channel].ToString();
    // Note messages and key aftertouch carry a note number in the first data byte.
    switch (Class) {
    case 0x8:
    case 0x9:
    case 0xA:
        Row.Value1 = NoteTexts[Data1].ToString();
        break;
    case 0xB:
        // A controller number above 127 gives an empty cell.
        Row.Value1 = ControllerName(Data1);
        break;
    // Pitch bend lands here too: its two data bytes are shown separately, not joined into one
    // value.
    default:
        Row.Value1 = DecimalTexts[Data1].ToString();
        break;
    }
    // Program change and channel aftertouch have a single data byte, yet this cell still shows
    // whatever Data2 was passed.
    Row.Value2 = DecimalTexts[Data2].ToString();
    return Row;
}

QString ByteToBin(quint8 Value)
{
    return BinaryTexts[Value].ToString();
}
