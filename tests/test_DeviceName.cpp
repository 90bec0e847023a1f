// SPDX-License-Identifier: GPL-3.0-or-later
// Port names from outside as the device lists give them: cut to the record's 32 characters without
// splitting a character, on one line, and otherwise kept as they are, whatever they hold.
#include "devices/DeviceName.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* what;
    QString read;
    QString listed;
};

class DeviceNameCases : public ::testing::TestWithParam<NameCase> {};

TEST_P(DeviceNameCases, ListsTheNameCutToTheRecord)
{
    const NameCase& name = GetParam();
    const QString listed = DeviceName(name.read, MidiDirection::In, 4);
    EXPECT_EQ(listed, name.listed);
    EXPECT_LE(listed.size(), 32);
    EXPECT_TRUE(listed.isValidUtf16()) << "no half character";
}

const QString Emoji = QString::fromUtf8("\U0001F3B9"); // two UTF-16 units

INSTANTIATE_TEST_SUITE_P(Names, DeviceNameCases, testing::Values(
    NameCase{"plain", "Keys", "Keys"},
    NameCase{"unreadable", QString(), "MIDI In device 4"},
    NameCase{"very long", QString(5000, u'k'), QString(32, u'k')},
    NameCase{"a character across the cut", QString(31, u'k') + Emoji + "x", QString(31, u'k')},
    NameCase{"a character before the cut", QString(30, u'k') + Emoji + "x", QString(30, u'k') + Emoji},
    NameCase{"control characters become blanks", QString::fromUtf8("a\tb\nc\x01\x7f" "d\r"), "a b c  d "},
    NameCase{"markup", "<b>Keys</b> &amp; <img src=x>", "<b>Keys</b> &amp; <img src=x>"},
    NameCase{"right-to-left marks", QString::fromUtf8("\u202Eabc\u200F\u05E9"), QString::fromUtf8("\u202Eabc\u200F\u05E9")}),
    [](const testing::TestParamInfo<NameCase>& info) {
        return QString::fromLatin1(info.param.what).replace(' ', '_').replace('-', '_').toStdString();
    });

TEST(DeviceName, UnreadableOutputNameGetsOurs)
{
    EXPECT_EQ(DeviceName(QString(), MidiDirection::Out, 0), "MIDI Out device 0");
}

}
