// SPDX-License-Identifier: GPL-3.0-or-later
// Saves that fail on a full disk, through the list and MIDI file savers and the System Exclusive window: the box
// names the cause, nothing else is on the screen over it, and the temporary file is gone while it
// is up, with the earlier file left as it was.
#include "midi/DI_ZAVI_Vurezed.h"
#include "eventlist/EventList.h"
#include "eventlist/ListSaver.h"
#include "eventlist/MidiFileSaver.h"
#include "monitor/Main.h"
#include "sysex/SysexWindow.h"
#include "widgets/BitBtn.h"
#include "settings/RegUtils.h"
#include "tests/support/ErrorBoxRecorder.h"
#include "tests/support/RunningMonitor.h"
#include "tests/support/TinyDisk.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStorageInfo>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int DiskKilobytes = 64;
const QByteArray EarlierFile = "an earlier save\n";

struct SaveFault {
    const char* what;
    const char* fileName;
    // Saves the monitor's list or sysex store to `path`, answering whether it was saved.
    std::function<bool(TForm1& form, VirtualMidiDevices& devices, const QString& path)> save;
};

class FailingSave : public ::testing::TestWithParam<SaveFault>, protected RunningMonitor {
protected:
    FailingSave() : RunningMonitor({.input = QStringLiteral("Synth In")}) { EXPECT_TRUE(portsStored()); }

    ~FailingSave() override { form.reset(); }

    // What the box found on the screen and in the folder while it was up.
    void lookWhileTheBoxIsUp()
    {
        // Long enough for a progress dialog still due to show itself.
        QTest::qWait(200);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QProgressDialog*>(widget) && widget->isVisible())
                progressShownOverTheBox = true;
        entriesWhileTheBoxIsUp = QDir(disk.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    }

    TinyDisk disk{DiskKilobytes};
    ErrorBoxRecorder boxes{[this] { lookWhileTheBoxIsUp(); }};
    bool progressShownOverTheBox = false;
    QStringList entriesWhileTheBoxIsUp;
};

TEST_P(FailingSave, TheBoxNamesTheFullDiskWithNothingOverItAndNoTemporaryFileLeft)
{
    if (!disk.mounted())
        GTEST_SKIP() << "no file system of the test's own to fill: " << disk.why().toStdString();
    const SaveFault& fault = GetParam();
    const QString path = disk.path() + u'/' + QLatin1String(fault.fileName);
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly) && earlier.write(EarlierFile) == EarlierFile.size());
    }

    EXPECT_FALSE(fault.save(*form, devices, path))
        << "saved " << QFileInfo(path).size() << " bytes on a disk of " << QStorageInfo(disk.path()).bytesTotal()
        << " bytes (" << QStorageInfo(disk.path()).fileSystemType().toStdString() << ")";

    ASSERT_EQ(boxes.texts().size(), 1);
    const QString text = boxes.texts().front();
    EXPECT_TRUE(text.startsWith("Cannot save \"" + path + "\": ")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << text.toStdString();
    EXPECT_FALSE(progressShownOverTheBox);
    EXPECT_EQ(entriesWhileTheBoxIsUp, QStringList{QLatin1String(fault.fileName)}) << "the temporary file is gone";
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), EarlierFile);
}

bool saveList(TForm1& form, VirtualMidiDevices&, const QString& path)
{
    // Far more text than the disk holds; the progress dialog is due at once.
    for (int row = 0; row < 20000; ++row)
        form.EventsList->InsertMessage(0x90, quint8(row % 128), 100);
    return SaveList(*form.EventsList, path, ListFileFormat::TabSeparated, &form, 0);
}

bool saveMidiFile(TForm1& form, VirtualMidiDevices&, const QString& path)
{
    // Written in one go once built, far larger than the disk: the disk takes the part that fits.
    for (int row = 0; row < 40000; ++row)
        form.EventsList->InsertMessage(0x90, quint8(row % 128), 100);
    return SaveMidiFile(*form.EventsList, path, &form, nullptr, 0);
}

bool saveSysex(TForm1& form, VirtualMidiDevices& devices, const QString& path)
{
    constexpr size_t Length = DiskKilobytes * 1024 * 2;
    std::vector<unsigned char> message(Length, 0x11);
    message.front() = 0xF0;
    message.back() = 0xF7;
    devices.sendInput(0, message);
    EXPECT_TRUE(QTest::qWaitFor([] { return size_t(MIDI->SysexLength) == Length; }, 5000));
    form.show();
    QApplication::setActiveWindow(&form);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
    auto* window = form.findChild<SysexWindow*>();
    if (!window) {
        ADD_FAILURE() << "no System Exclusive window";
        return true;
    }
    return window->saveTo(path);
}

INSTANTIATE_TEST_SUITE_P(Savers, FailingSave, testing::Values(
    SaveFault{"list", "list.txt", saveList},
    SaveFault{"midi_file", "list.mid", saveMidiFile},
    SaveFault{"sysex", "dump.syx", saveSysex}),
    [](const testing::TestParamInfo<SaveFault>& info) { return std::string(info.param.what); });

}
