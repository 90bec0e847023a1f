// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding of short messages into row texts: the documented cases and a sweep over every byte triple.
#include "monitor/core/DecodeTables.h"
#include "monitor/core/RowText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

// Checks how three message bytes become the cells of a table row, first by literal cases and then
// by rules. Tables of DecodeCase values feed one parameterized test that compares four cells,
// while separate tests cover the byte text, the binary digits and the controller names. The sweep
// builds one RowInvariants, checks a reference row for each pair of status and first data byte,
// and compares the rows for all 256 second data bytes with that reference. Controller texts in the
// sweep are compared with ControllerName itself, so their wording is pinned only by the literal
// cases.
struct DecodeCase {
    quint8 Status, Data1, Data2;
    QString Type, Chn, Value1, Value2;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase; without it a failing case is shown as raw object bytes. Each byte is padded to two
// hex digits: 0x05, 7, 9 prints as "x05 x07 x09".
void PrintTo(const DecodeCase& Case, std::ostream* Out)
{
    *Out << QStringLiteral("x%1 x%2 x%3").arg(Case.Status, 2, 16, QChar(u'0')).arg(Case.Data1, 2, 16, QChar(u'0'))
                .arg(Case.Data2, 2, 16, QChar(u'0')).toStdString();
}

// Carries no state: the suites below all run the same test body, so a new case needs only a new
// row in one of them.
class DecodeRowCells : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeRowCells, GivesTheCellTexts)
{
    const DecodeCase& Case = GetParam();
    const RowTexts Row = DecodeRow(Case.Status, Case.Data1, Case.Data2);
    // EXPECT rather than ASSERT, so one run reports each cell that differs. ByteText is not
    // compared here; it has its own test.
    EXPECT_EQ(Row.Type, Case.Type);
    EXPECT_EQ(Row.Chn, Case.Chn);
    EXPECT_EQ(Row.Value1, Case.Value1);
    EXPECT_EQ(Row.Value2, Case.Value2);
}

// The note name is the number modulo 12 and the octave is the number divided by 12, minus 1: 60
// gives C and 5 - 1 = 4. The step from 11 (B-1) to 12 (C0) pins the octave border. 255 shows that
// data bytes above 127 are not masked: 255 % 12 = 3 is D#, and 255 / 12 - 1 = 20. A Note On with
// velocity 0 must read "Note Off".
INSTANTIATE_TEST_SUITE_P(Notes, DecodeRowCells, testing::Values(
    DecodeCase { 0x92, 0x3C, 0x64, "Note On", "3", "60 (C4)", "100" },
    DecodeCase { 0x92, 0x3C, 0x00, "Note Off", "3", "60 (C4)", "0" },
    DecodeCase { 0x80, 0x3C, 0x40, "Note Off", "1", "60 (C4)", "64" },
    DecodeCase { 0x90, 0, 1, "Note On", "1", "0 (C-1)", "1" },
    DecodeCase { 0x80, 61, 0, "Note Off", "1", "61 (C#4)", "0" },
    DecodeCase { 0xA0, 66, 5, "Key Aftertouch", "1", "66 (F#4)", "5" },
    DecodeCase { 0x9F, 70, 127, "Note On", "16", "70 (A#4)", "127" },
    DecodeCase { 0x81, 71, 0, "Note Off", "2", "71 (B4)", "0" },
    DecodeCase { 0xAF, 127, 0, "Key Aftertouch", "16", "127 (G9)", "0" },
    DecodeCase { 0x90, 11, 9, "Note On", "1", "11 (B-1)", "9" },
    DecodeCase { 0x90, 12, 9, "Note On", "1", "12 (C0)", "9" },
    DecodeCase { 0x90, 255, 255, "Note On", "1", "255 (D#20)", "255" }));

// Value 1 begins with the controller number, padded to two digits. The comparison is exact, so the
// blank that ends "09 " and "83 " counts, while "03" has none. A first data byte from 0x80 up
// leaves Value 1 empty, yet Value 2 is still shown.
INSTANTIATE_TEST_SUITE_P(Controllers, DecodeRowCells, testing::Values(
    DecodeCase { 0xB0, 0x07, 0x64, "Control Change", "1", "07 Volume MSB", "100" },
    DecodeCase { 0xB3, 0, 0, "Control Change", "4", "00 Bank Sel. MSB", "0" },
    DecodeCase { 0xB0, 3, 0, "Control Change", "1", "03", "0" },
    DecodeCase { 0xB0, 4, 0, "Control Change", "1", "04 Foot Ctrl. MSb", "0" },
    DecodeCase { 0xB0, 9, 0, "Control Change", "1", "09 ", "0" },
    DecodeCase { 0xB0, 72, 0, "Control Change", "1", "72 Realase Time", "0" },
    DecodeCase { 0xB0, 83, 0, "Control Change", "1", "83 ", "0" },
    DecodeCase { 0xB0, 100, 0, "Control Change", "1", "100 RPN LSB", "0" },
    DecodeCase { 0xB0, 119, 0, "Control Change", "1", "119", "0" },
    DecodeCase { 0xBF, 127, 0, "Control Change", "16", "127 Poly Mode", "0" },
    DecodeCase { 0xB0, 0x80, 7, "Control Change", "1", "", "7" },
    DecodeCase { 0xB0, 0xFF, 7, "Control Change", "1", "", "7" }));

// Both data bytes appear as separate plain numbers. Pitch Bend is not joined into one 14-bit
// value: 0x00 and 0x40 stay "0" and "64". Program Change and Channel Aftertouch show the second
// byte too, although MIDI gives them only one.
INSTANTIATE_TEST_SUITE_P(OtherChannelMessages, DecodeRowCells, testing::Values(
    DecodeCase { 0xC5, 0x10, 0x00, "ProgramChange", "6", "16", "0" },
    DecodeCase { 0xC0, 0xFF, 0x80, "ProgramChange", "1", "255", "128" },
    DecodeCase { 0xD2, 100, 0, "Channel Aftertouch", "3", "100", "0" },
    DecodeCase { 0xEF, 0x00, 0x40, "Pitch Bend", "16", "0", "64" },
    DecodeCase { 0xE0, 0x7F, 0x7F, "Pitch Bend", "1", "127", "127" }));

// The low nibble selects the message here and not a channel, hence the dash under Chn. Nonzero
// data bytes in nearly all of these cases make sure the dashes appear whatever the data holds.
INSTANTIATE_TEST_SUITE_P(SystemMessages, DecodeRowCells, testing::Values(
    DecodeCase { 0xF0, 1, 2, "System exclusive", "-", "-", "-" },
    DecodeCase { 0xF1, 1, 2, "Quarter frame", "-", "-", "-" },
    DecodeCase { 0xF2, 1, 2, "Song position", "-", "-", "-" },
    DecodeCase { 0xF3, 1, 2, "Song select", "-", "-", "-" },
    DecodeCase { 0xF4, 1, 2, "Undefined", "-", "-", "-" },
    DecodeCase { 0xF5, 1, 2, "Undefined", "-", "-", "-" },
    DecodeCase { 0xF6, 1, 2, "Tune request", "-", "-", "-" },
    DecodeCase { 0xF7, 1, 2, "End of exclusive", "-", "-", "-" },
    DecodeCase { 0xF8, 0, 0, "Clock", "-", "-", "-" },
    DecodeCase { 0xF9, 1, 2, "Undefined", "-", "-", "-" },
    DecodeCase { 0xFA, 1, 2, "Start", "-", "-", "-" },
    DecodeCase { 0xFB, 1, 2, "Continue", "-", "-", "-" },
    DecodeCase { 0xFC, 1, 2, "Stop", "-", "-", "-" },
    DecodeCase { 0xFD, 1, 2, "Undefined", "-", "-", "-" },
    DecodeCase { 0xFE, 1, 2, "Active Sensing", "-", "-", "-" },
    DecodeCase { 0xFF, 1, 2, "System Reset", "-", "-", "-" }));

// The low nibble is shown after a question mark without the 1 that real channels get: 0x7F gives
// "?15", whereas 0x9F gives "16".
INSTANTIATE_TEST_SUITE_P(StatusBelow0x80, DecodeRowCells, testing::Values(
    DecodeCase { 0x05, 7, 9, "uknown", "?5", "7", "9" },
    DecodeCase { 0x00, 0x3C, 0, "uknown", "?0", "60", "0" },
    DecodeCase { 0x7F, 0xB0, 0xFF, "uknown", "?15", "176", "255" }));

TEST(DecodeRow, ByteTextShowsHexDecimalAndBinary)
{
    // Every group has a fixed width: x and two uppercase digits, three decimal digits, eight
    // binary digits. The sweep relies on these widths for its offsets.
    const struct {
        quint8 Status, Data1, Data2;
        QString ByteText;
    } Cases[] = {
        { 0x92, 0x3C, 0x64, u"x92 x3C x64 \u00B7 146 060 100 \u00B7 10010010 00111100 01100100"_qs },
        { 0xF8, 0x00, 0x00, u"xF8 x00 x00 \u00B7 248 000 000 \u00B7 11111000 00000000 00000000"_qs },
        { 0xAB, 0x0A, 0xFF, u"xAB x0A xFF \u00B7 171 010 255 \u00B7 10101011 00001010 11111111"_qs },
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(DecodeRow(Case.Status, Case.Data1, Case.Data2).ByteText, Case.ByteText);
}

TEST(ByteToBin, GivesEightDigitsBitSevenFirst)
{
    const std::pair<quint8, QString> Cases[] = {
        { 0x92, "10010010" }, { 0x00, "00000000" }, { 0xFF, "11111111" }, { 0x01, "00000001" }, { 0x80, "10000000" },
    };
    // The single-bit values 0x01 and 0x80 would swap their texts if the digit order were reversed.
    // The value is cast to int because a quint8 would be streamed as a character.
    for (const auto& [Value, Text] : Cases)
        EXPECT_EQ(ByteToBin(Value), Text) << int(Value);
}

TEST(ControllerNames, HoldNamedBareAndBlankEndedEntriesStartingWithTheirNumber)
{
    // The three expected counts add up to 128, so every entry must fit one of the forms. An entry
    // with two blanks after its number, for instance, is counted nowhere and makes a total fall
    // short.
    int Named = 0, Bare = 0, BlankEnded = 0;
    for (int Index = 0; Index < 128; ++Index) {
        const QString Name = ControllerName(Index);
        const QString Number = QString::number(Index).rightJustified(2, u'0');
        ASSERT_TRUE(Name.startsWith(Number)) << Index;
        // The order of these tests keeps the indexing in range: once the bare and blank-ended
        // forms are ruled out, a name with a blank after its number has at least one more
        // character.
        if (Name == Number)
            ++Bare;
        else if (Name == Number + u' ')
            ++BlankEnded;
        else if (Name.at(Number.size()) == u' ' && Name.at(Number.size() + 1) != u' ')
            ++Named;
    }
    EXPECT_EQ(Named, 63);
    EXPECT_EQ(Bare, 58);
    EXPECT_EQ(BlankEnded, 7);
    // Numbers on either side of 0 to 127 must give an empty text rather than a failed lookup.
    EXPECT_EQ(ControllerName(128), QString());
    EXPECT_EQ(ControllerName(255), QString());
    EXPECT_EQ(ControllerName(-1), QString());
}

// What every row must show, checked against texts made here with Qt's own number formatting.
class RowInvariants {
public:
    // Builds the expected texts once, so the sweep only compares. Value 61 gives "61 (C#4)",
    // "x3D", "061", "00111101" and "61".
    RowInvariants()
    {
        const char* const PitchClasses[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
        for (int Value = 0; Value < 256; ++Value) {
            NoteText[Value] = QStringLiteral("%1 (%2%3)").arg(Value).arg(PitchClasses[Value % 12]).arg(Value / 12 - 1);
            // toUpper applies to the digits alone, before the x is put in front, so the x stays
            // lowercase.
            Hex[Value] = u'x' + QString::number(Value, 16).toUpper().rightJustified(2, u'0');
            Decimal3[Value] = QString::number(Value).rightJustified(3, u'0');
            Binary[Value] = QString::number(Value, 2).rightJustified(8, u'0');
            Plain[Value] = QString::number(Value);
        }
        for (int Channel = 0; Channel < 16; ++Channel) {
            ChannelNumber[Channel] = QString::number(Channel + 1);
            UnknownChannel[Channel] = u'?' + QString::number(Channel);
        }
    }

    // Writes the hex, decimal and binary groups of the second data byte into a byte text.
    void WriteData2Groups(QChar* ByteText, quint8 Data2) const
    {
        // The second data byte is item 2 of each group: 4 * 2 = 8, 14 + 4 * 2 = 22 and 28 + 9 * 2
        // = 46. The buffer must already hold a complete byte text, since nothing else in it is
        // written.
        std::copy_n(Hex[Data2].constData(), 3, ByteText + 8);
        std::copy_n(Decimal3[Data2].constData(), 3, ByteText + 22);
        std::copy_n(Binary[Data2].constData(), 8, ByteText + 46);
    }

    // The first broken rule for these bytes, or the empty text.
    QString Check(quint8 Status, quint8 Data1, quint8 Data2, const RowTexts& Row) const
    {
        const QStringView Text = Row.ByteText;
        const quint8 Bytes[3] = { Status, Data1, Data2 };
        // Must come first: the at and sliced calls below need positions that exist.
        if (Text.size() != ByteTextLength)
            return u"byte text length"_qs;
        if (Text.at(12) != QChar(0x00B7) || Text.at(26) != QChar(0x00B7))
            return u"middle dots"_qs;
        for (int Index = 0; Index < 3; ++Index) {
            if (Text.sliced(4 * Index, 3) != Hex[Bytes[Index]])
                return u"hex group"_qs;
            if (Text.sliced(14 + 4 * Index, 3) != Decimal3[Bytes[Index]])
                return u"decimal group"_qs;
            if (Text.sliced(28 + 9 * Index, 8) != Binary[Bytes[Index]])
                return u"binary group"_qs;
        }
        // Two blanks inside each of the three groups and one on each side of both dots make 6 + 4
        // = 10. The groups themselves contain none, so the count also settles the places between
        // them.
        if (Text.count(u' ') != 10)
            return u"blanks"_qs;

        // Returns before the Value 2 check, because a system message shows a dash there. Type need
        // only be non-empty; the exact names are pinned by the SystemMessages cases.
        if (Status >= 0xF0)
            return Row.Type.isEmpty() || Row.Chn != u"-" || Row.Value1 != u"-" || Row.Value2 != u"-"
                ? u"system message cells"_qs : QString();
        if (Row.Value2 != Plain[Data2])
            return u"value 2"_qs;
        if (Status < 0x80)
            return Row.Type != u"uknown" || Row.Chn != UnknownChannel[Status & 15] || Row.Value1 != Plain[Data1]
                ? u"uknown cells"_qs : QString();
        if (Row.Chn != ChannelNumber[Status & 15])
            return u"channel"_qs;
        const bool NoteOnWithoutVelocity = (Status >> 4) == 0x9 && Data2 == 0;
        // The status lies in 0x80 to 0xEF here thanks to the returns above, so the index stays
        // within 0 to 6: 0xB3 gives 11 - 8 = 3, "Control Change".
        if (Row.Type != (NoteOnWithoutVelocity ? NoteOff : ChannelTypes[(Status >> 4) - 8]))
            return u"type"_qs;
        switch (Status >> 4) {
        case 0x8:
        case 0x9:
        case 0xA:
            return Row.Value1 == NoteText[Data1] ? QString() : u"note text"_qs;
        case 0xB:
            return Row.Value1 == ControllerName(Data1) ? QString() : u"controller text"_qs;
        default:
            return Row.Value1 == Plain[Data1] ? QString() : u"value 1"_qs;
        }
    }

    // Public, like Plain, because the sweep compares rows with them directly.
    const QString NoteOff = u"Note Off"_qs;
    std::array<QString, 256> Plain;

private:
    std::array<QString, 256> Hex, Decimal3, Binary, NoteText;
    std::array<QString, 16> ChannelNumber, UnknownChannel;
    const std::array<QString, 7> ChannelTypes = {
        u"Note Off"_qs, u"Note On"_qs, u"Key Aftertouch"_qs, u"Control Change"_qs,
        u"ProgramChange"_qs, u"Channel Aftertouch"_qs, u"Pitch Bend"_qs,
    };
};

TEST(DecodeRow, EveryByteTripleGivesAWellFormedRow)
{
    const RowInvariants Invariants;
    // Must not be 0: the reference row of a Note On status would then read "Note Off", and the
    // comparison with the other velocities would fail.
    constexpr quint8 ReferenceData2 = 0x40;
    // The counters are int because a quint8 wraps from 255 to 0 and would never end the loop.
    for (int Status = 0; Status < 256; ++Status) {
        for (int Data1 = 0; Data1 < 256; ++Data1) {
            const RowTexts Reference = DecodeRow(quint8(Status), quint8(Data1), ReferenceData2);
            const QString Broken = Invariants.Check(quint8(Status), quint8(Data1), ReferenceData2, Reference);
            // ASSERT ends the test at the first broken row instead of reporting what could be
            // millions. It also guarantees the text length that the copy below depends on.
            ASSERT_TRUE(Broken.isEmpty()) << Broken.toStdString() << " for " << Status << ' ' << Data1;

            // The second data byte changes only its own groups of the byte text, Value 2 of a
            // channel message, and the Type of a Note On.
            QChar Expected[ByteTextLength];
            std::copy_n(Reference.ByteText.constData(), ByteTextLength, Expected);
            const bool SystemMessage = Status >= 0xF0;
            for (int Data2 = 0; Data2 < 256; ++Data2) {
                // Overwrites all three groups on each pass, so nothing from the previous second
                // data byte remains in the buffer.
                Invariants.WriteData2Groups(Expected, quint8(Data2));
                const RowTexts Row = DecodeRow(quint8(Status), quint8(Data1), quint8(Data2));
                const bool NoteOnWithoutVelocity = (Status >> 4) == 0x9 && Data2 == 0;
                const bool Holds = Row.ByteText == QStringView(Expected, ByteTextLength)
                    && Row.Type == (NoteOnWithoutVelocity ? Invariants.NoteOff : Reference.Type)
                    && Row.Chn == Reference.Chn && Row.Value1 == Reference.Value1
                    && Row.Value2 == (SystemMessage ? Reference.Value2 : Invariants.Plain[Data2]);
                ASSERT_TRUE(Holds) << "for " << Status << ' ' << Data1 << ' ' << Data2;
            }
        }
    }
}

} // namespace
