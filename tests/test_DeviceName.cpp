// SPDX-License-Identifier: GPL-3.0-or-later
// Port names from outside as the device lists give them: cut to the record's 32 characters in the
// middle, keeping the start and the end that tell ports apart, without splitting a character, on
// one line, and otherwise kept as they are, whatever they hold.
#include "devices/DeviceName.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* what;
    QString read;
    QString listed;
};

// Each table entry runs as its own test, so a failing name is reported without hiding the ones
// after it.
class DeviceNameCases : public ::testing::TestWithParam<NameCase> {};

TEST_P(DeviceNameCases, ListsTheNameCutToTheRecord)
{
    const NameCase& name = GetParam();
    // Number 4 shows up in the result only for the unreadable name, which is listed as "MIDI In
    // device 4"; a readable name ignores it.
    const QString listed = DeviceName(name.read, MidiDirection::In, 4);
    EXPECT_EQ(listed, name.listed);
    // Sizes count UTF-16 units. A cut name is at most 10 + 1 + 21 = 32, and 31 when a cut would
    // have split a pair and the whole character is dropped.
    EXPECT_LE(listed.size(), 32);
    EXPECT_TRUE(listed.isValidUtf16()) << "no half character";
}

// Taking two units lets the cases place a cut inside it: after 9 letters it fills units 9 and 10,
// so keeping the first 10 units would leave half of it.
const QString Emoji = QString::fromUtf8("\U0001F3B9"); // two UTF-16 units
const QString Ellipsis(QChar(0x2026));

INSTANTIATE_TEST_SUITE_P(Names, DeviceNameCases, testing::Values(
    NameCase{"plain", "Keys", "Keys"},
    NameCase{"unreadable", QString(), "MIDI In device 4"},
    NameCase{"32 characters", QString(32, u'k'), QString(32, u'k')},
    NameCase{"very long", QString(5000, u'k'), QString(10, u'k') + Ellipsis + QString(21, u'k')},
    NameCase{"one port of many", "a2j:Arturia KeyStep 37 [20] (capture): Arturia KeyStep 37 MIDI 1",
             "a2j:Arturi" + Ellipsis + "ria KeyStep 37 MIDI 1"},
    NameCase{"a character across the first cut", QString(9, u'k') + Emoji + QString(30, u'x'),
             QString(9, u'k') + Ellipsis + QString(21, u'x')},
    NameCase{"a character across the second cut", QString(20, u'k') + Emoji + QString(20, u'x'),
             QString(10, u'k') + Ellipsis + QString(20, u'x')},
    NameCase{"a character inside the end", QString(20, u'k') + Emoji + QString(19, u'x'),
             QString(10, u'k') + Ellipsis + Emoji + QString(19, u'x')},
    NameCase{"control characters become blanks", QString::fromUtf8("a\tb\nc\x01\x7f" "d\r"), "a b c  d "},
    NameCase{"markup", "<b>Keys</b> &amp; <img src=x>", "<b>Keys</b> &amp; <img src=x>"},
    NameCase{"right-to-left marks", QString::fromUtf8("\u202Eabc\u200F\u05E9"), QString::fromUtf8("\u202Eabc\u200F\u05E9")}),
    [](const testing::TestParamInfo<NameCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique: "right-to-left marks" becomes "right_to_left_marks".
        return QString::fromLatin1(info.param.what).replace(' ', '_').replace('-', '_').toStdString();
    });

TEST(DeviceName, PortsOfOneClientStayApart)
{
    // Both names share this long start and differ in the last digit alone, which survives because
    // the final 21 units are kept.
    const QString client = "a2j:Arturia KeyStep 37 [20] (capture): Arturia KeyStep 37 ";
    EXPECT_NE(DeviceName(client + "MIDI 1", MidiDirection::In, 0), DeviceName(client + "MIDI 2", MidiDirection::In, 1));
}

TEST(DeviceName, UnreadableOutputNameGetsOurs)
{
    EXPECT_EQ(DeviceName(QString(), MidiDirection::Out, 0), "MIDI Out device 0");
}

}
