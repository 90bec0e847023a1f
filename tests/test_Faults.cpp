// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor window over the virtual driver when its input is bad: a flood of system-exclusive
// bytes between short messages, and settings files that are garbage, hold wrong kinds or huge
// numbers, cannot be read or cannot be written.
#include "filter/MIDIFilter.h"
#include "midi/DI_ZAVI_Vurezed.h"
#include "eventlist/EventList.h"
#include "monitor/Main.h"
#include "widgets/BitBtn.h"
#include "widgets/RadioGroup.h"
#include "tests/support/VirtualMidiDevices.h"
#include "settings/RegUtils.h"
#include "settings/SettingsFileLock.h"
#include "tests/support/ErrorBoxRecorder.h"
#include "tests/support/TempSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

class MonitorUnderFaults : public ::testing::Test {
protected:
    MonitorUnderFaults()
    {
        devices.addInputDevice("Flood In");
        devices.addOutputDevice("Synth Out");
        SetSettingWriteObserver([this](const QString& name, qint64) { writes.append(name); });
    }

    ~MonitorUnderFaults() override
    {
        form.reset();
        SetSettingWriteObserver({});
    }

    // Creates the window; a port dialog that opens meanwhile is confirmed.
    void create()
    {
        QTimer::singleShot(0, &timerContext, [this] {
            if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog->objectName() == "PortSetupDialog") {
                portDialogShown = true;
                dialog->findChild<QPushButton*>("OKButton")->click();
            }
        });
        form = std::make_unique<TForm1>();
    }

    TempSettings settings;
    VirtualMidiDevices devices;
    MidiUnit unit{devices};
    ErrorBoxRecorder boxes;
    QStringList writes;
    QObject timerContext; // a port dialog answer still due when the test ends is dropped
    std::unique_ptr<TForm1> form;
    bool portDialogShown = false;
};

constexpr size_t FloodMessageSize = 64 * 1024;

// The byte at `position` of a flood of whole system-exclusive messages of FloodMessageSize bytes.
char floodByte(size_t position)
{
    const size_t offset = position % FloodMessageSize;
    if (offset == 0)
        return char(0xF0);
    if (offset == FloodMessageSize - 1)
        return char(0xF7);
    return char(position % 0x7F);
}

TEST_F(MonitorUnderFaults, SysexFloodIsKeptWholeAndShortMessagesBetweenAreListedInOrder)
{
    ASSERT_TRUE(WriteIntegerSetting(MidiInPortValueName, 0));
    ASSERT_TRUE(WriteIntegerSetting(MidiOutPortValueName, 0));
    create();
    form->btnRun->click();
    ASSERT_TRUE(MIDI->InOpen);

    constexpr size_t MessageSize = FloodMessageSize;
    constexpr int MessageCount = 1600; // 100 MiB
    std::vector<unsigned char> message(MessageSize);
    size_t sent = 0;
    for (int m = 0; m < MessageCount; ++m) {
        for (size_t i = 0; i < MessageSize; ++i)
            message[i] = static_cast<unsigned char>(floodByte(sent + i));
        devices.sendInput(0, message);
        devices.sendInput(0, {0x90, quint8(m % 128), quint8(m / 128 + 1)});
        sent += MessageSize;
        const QDeadlineTimer deadline(10000);
        while (form->EventsList->RowCount() < m + 1 && !deadline.hasExpired())
            QCoreApplication::processEvents();
        ASSERT_EQ(form->EventsList->RowCount(), m + 1) << "message " << m;
        // The short message queues behind the bytes before it.
        ASSERT_EQ(size_t(MIDI->SysexLength), sent) << "message " << m;
    }

    ASSERT_EQ(MIDI->SysexData.size(), sent);
    size_t wrong = 0;
    for (size_t i = 0; i < sent; ++i)
        wrong += MIDI->SysexData[i] != floodByte(i);
    EXPECT_EQ(wrong, 0u);
    for (int row = 0; row < MessageCount; row += 97) {
        const int m = MessageCount - 1 - row;
        EXPECT_EQ(form->EventsList->CellText(row, 1), QString::number(m + 1));
        EXPECT_EQ(form->EventsList->CellText(row, 6), QString::number(m / 128 + 1));
    }
    EXPECT_EQ(devices.queuedBuffers(0), 64) << "every buffer is queued again";

    form->btnRun->click();
    form->btnRun->click();
    EXPECT_EQ(MIDI->SysexLength, 0);
    EXPECT_EQ(MIDI->SysexData.capacity(), 0u) << "a new run gives the flood's memory back";
}

struct BadSettings {
    const char* what;
    QByteArray fileText;
    bool thruTicked;
    bool portDialog;
    int presetIndex;
    quint32 filterMask;
};

class BadSettingsFile : public MonitorUnderFaults, public ::testing::WithParamInterface<BadSettings> {};

// Whatever the file holds, start-up runs to its end with the defaults for what it cannot read and
// keeps every value it can.
TEST_P(BadSettingsFile, StartUpGoesOnWithDefaultsAndKeepsTheReadableValues)
{
    const BadSettings& bad = GetParam();
    settings.writeRawSettings(bad.fileText);
    create();

    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(", ").toStdString();
    EXPECT_EQ(form->chkThru->isChecked(), bad.thruTicked);
    EXPECT_EQ(portDialogShown, bad.portDialog);
    EXPECT_EQ(Form2->Presets->ItemIndex(), bad.presetIndex);
    EXPECT_EQ(Form2->GetFilterMask(), bad.filterMask);
    EXPECT_EQ(ReadIntegerSetting(CurrentPresetValueName, -1), bad.presetIndex);
    form->btnRun->click();
    EXPECT_TRUE(MIDI->InOpen);
}

const QByteArray Binary("\x00\xff\xfe[\x01\x02\n=\x7f\x80\r\r\n\x00=\x00", 16);

INSTANTIATE_TEST_SUITE_P(Files, BadSettingsFile, testing::Values(
    BadSettings{"binary garbage", Binary, false, true, 0, 0},
    BadSettings{"garbage around good lines",
                "\x01\x02garbage\n[General]\nMIDI%20In%20Port=0\n\xff\xfe==\nMIDI%20Out%20Port=0\n"
                "[\nCurrent=2\nPreset2=5\n\x00\x00",
                false, false, 2, 5},
    BadSettings{"wrong kinds", "[General]\nMIDI%20Thru=@ByteArray(\\x1)\nMIDI%20In%20Port=@Variant(\\0\\0\\0\\x7f)\n"
                "MIDI%20Out%20Port=0, 1\nCurrent=true\nPreset0=@Rect(1 2 3 4)\n",
                false, true, 0, 0},
    BadSettings{"huge numbers", "[General]\nMIDI%20Thru=99999999999999999999\nMIDI%20In%20Port=4294967296\n"
                "MIDI%20Out%20Port=0\nCurrent=-2147483649\nPreset0=1e9\n",
                false, true, 0, 0},
    BadSettings{"a huge file of one line", "[General]\nMIDI%20Thru=1\nMIDI%20In%20Port=0\nMIDI%20Out%20Port=0\nJunk="
                + QByteArray(1000 * 1000, 'x') + "\nCurrent=1\nPreset1=3\n",
                true, false, 1, 3}),
    [](const testing::TestParamInfo<BadSettings>& info) {
        return QString::fromLatin1(info.param.what).replace(' ', '_').toStdString();
    });

TEST_F(MonitorUnderFaults, AFolderWhereTheFileBelongsReadsAsNothingAndOneBoxTellsOfIt)
{
    ASSERT_TRUE(QDir().mkpath(settings.settingsFilePath()));
    create();

    EXPECT_TRUE(portDialogShown) << "no port was read";
    EXPECT_GT(writes.size(), 1);
    EXPECT_EQ(boxes.texts(), QStringList{"Registry saving error!"}) << "MIDI Thru is stored first, and "
                                                                        "the same problem spoils the rest";

    // The program goes on: Run opens the chosen devices and messages are listed.
    form->btnRun->click();
    EXPECT_TRUE(MIDI->InOpen);
    EXPECT_TRUE(MIDI->OutOpen);
    EXPECT_EQ(boxes.texts().size(), 1);
    devices.sendInput(0, {0x90, 60, 100});
    const QDeadlineTimer deadline(5000);
    while (form->EventsList->RowCount() == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents();
    EXPECT_EQ(form->EventsList->RowCount(), 1);
}

TEST_F(MonitorUnderFaults, WritesThatFailAfterStartUpLoseNoStoredValue)
{
    settings.writeRawSettings("[General]\nMIDI%20In%20Port=0\nMIDI%20Out%20Port=0\nCurrent=4\nPreset4=9\nPreset7=123\n");
    create();
    const QByteArray before = settings.rawSettings();
    // Root may write a read-only file: a folder in place of the lock file blocks writes for anyone.
    ASSERT_TRUE(QDir().mkpath(settings.settingsFilePath() + ".lock"));
    writes.clear();

    form->chkThru->setChecked(true);
    EXPECT_EQ(writes, QStringList{MidiThruValueName});
    EXPECT_EQ(boxes.texts(), QStringList{"Registry saving error!"});
    EXPECT_TRUE(form->chkThru->isChecked()) << "the box keeps its state";
    EXPECT_EQ(settings.rawSettings(), before) << "nothing stored is lost or half-written";
    EXPECT_EQ(ReadIntegerSetting(PresetValueName(7), -1), 123);
}


// A settings file whose lock never comes free, or that is far beyond any real one: start-up and
// every later write wait at most a short moment, one box tells of the problem, the file is left
// as it stands, and once the problem is gone writes are stored again.
struct StuckSettings {
    const char* what;
    // Makes the fault on a settings file that holds ports 0 and 0; `stuckHolder` may keep a lock.
    std::function<void(const TempSettings&, std::optional<SettingsFileLock>& stuckHolder)> makeFault;
    std::function<void(const TempSettings&, std::optional<SettingsFileLock>& stuckHolder)> endFault;
    bool namesTheFile;
};

class StuckSettingsFile : public MonitorUnderFaults, public ::testing::WithParamInterface<StuckSettings> {};

const QByteArray PortsChosen("[General]\nMIDI%20In%20Port=0\nMIDI%20Out%20Port=0\nCurrent=2\nPreset2=5\n");

TEST_P(StuckSettingsFile, OneBoxAShortWaitAndTheFileLeftAsItIs)
{
    const StuckSettings& stuck = GetParam();
    settings.writeRawSettings(PortsChosen);
    std::optional<SettingsFileLock> stuckHolder;
    stuck.makeFault(settings, stuckHolder);
    const QByteArray before = settings.rawSettings();

    QElapsedTimer elapsed;
    elapsed.start();
    create();
    form->chkThru->click();
    Form2->findChild<QCheckBox*>("chn3")->click();
    form->btnRun->click();
    // A lock that stayed taken made every write wait 5 s: start-up took over half a minute.
    EXPECT_LT(elapsed.elapsed(), 3000) << "writes wait for a stuck lock only briefly, and once";

    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(", ").toStdString();
    if (stuck.namesTheFile) {
        EXPECT_TRUE(boxes.texts().front().contains(settings.settingsFilePath())) << boxes.texts().front().toStdString();
        EXPECT_TRUE(portDialogShown) << "the file is not read, so no port is chosen";
    } else {
        EXPECT_EQ(boxes.texts().front(), "Registry saving error!") << "MIDI Thru is stored first";
        EXPECT_FALSE(portDialogShown);
        EXPECT_EQ(Form2->Presets->ItemIndex(), 2) << "reads take no lock";
    }
    EXPECT_TRUE(MIDI->InOpen);
    EXPECT_EQ(settings.rawSettings(), before) << "the file is left as it stands";

    stuck.endFault(settings, stuckHolder);
    boxes.clear();
    form->btnRun->click();
    form->chkThru->click();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(", ").toStdString();
    EXPECT_EQ(ReadIntegerSetting(MidiThruValueName, -1), form->chkThru->isChecked() ? 1 : 0);

    // The same fault again is a new problem after a write that succeeded: one box again.
    stuck.makeFault(settings, stuckHolder);
    form->chkThru->click();
    form->chkThru->click();
    EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(", ").toStdString();
}

QString LockPath(const TempSettings& settings)
{
    return settings.settingsFilePath() + ".lock";
}

INSTANTIATE_TEST_SUITE_P(Faults, StuckSettingsFile, testing::Values(
    StuckSettings{"a folder where the lock belongs",
                  [](const TempSettings& settings, std::optional<SettingsFileLock>&) { QDir().mkpath(LockPath(settings)); },
                  [](const TempSettings& settings, std::optional<SettingsFileLock>&) { QDir().rmdir(LockPath(settings)); },
                  false},
    StuckSettings{"a live holder that keeps the lock",
                  [](const TempSettings& settings, std::optional<SettingsFileLock>& holder) {
                      holder.emplace(LockPath(settings));
                      ASSERT_TRUE(holder->tryLock(0));
                  },
                  [](const TempSettings&, std::optional<SettingsFileLock>& holder) { holder.reset(); },
                  false},
    StuckSettings{"a file of 2 MB",
                  [](const TempSettings& settings, std::optional<SettingsFileLock>&) {
                      settings.writeRawSettings(PortsChosen + "Junk=" + QByteArray(2 * 1024 * 1024, 'x') + "\n");
                  },
                  [](const TempSettings& settings, std::optional<SettingsFileLock>&) { settings.writeRawSettings(PortsChosen); },
                  true}),
    [](const testing::TestParamInfo<StuckSettings>& info) {
        return QString::fromLatin1(info.param.what).replace(' ', '_').toStdString();
    });

}
