// The names devices are listed under: cut to 32 characters, one line, never empty.
#include "platform/DeviceName.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* what;
    QString read;
    QString listed;
};

TEST(DeviceName, ListsWhatTheDriverAnsweredSafely)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB9"); // two code units
    const NameCase cases[] = {
        {"plain name kept", "Keys", "Keys"},
        {"cut to 32", QString(40, u'a'), QString(32, u'a')},
        {"line breaks and tabs become blanks", "Keys\nPort\t1\r", "Keys Port 1 "},
        {"character across the cut dropped whole", QString(31, u'a') + emoji, QString(31, u'a')},
        {"character before the cut kept", QString(30, u'a') + emoji + "b", QString(30, u'a') + emoji},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(DeviceName(c.read, MidiDirection::In, 0), c.listed) << c.what;
}

TEST(DeviceName, UnreadableNameGetsOurs)
{
    EXPECT_EQ(DeviceName(QString(), MidiDirection::In, 3), "MIDI In device 3");
    EXPECT_EQ(DeviceName(QString(), MidiDirection::Out, 0), "MIDI Out device 0");
}

} // namespace
