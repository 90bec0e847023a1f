// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor window: start-up from the stored settings, Run/Stop, the keys, Clear, the window
// procedure and closing, over the virtual MIDI driver and a temporary settings store.
#include "filter/MIDIFilter.h"
#include "midi/DI_ZAVI_Vurezed.h"
#include "eventlist/EventList.h"
#include "monitor/Main.h"
#include "widgets/BitBtn.h"
#include "devices/MidiNotifyEvent.h"
#include "widgets/RadioGroup.h"
#include "tests/support/VirtualMidiDevices.h"
#include "settings/RegUtils.h"
#include "tests/support/ErrorBoxRecorder.h"
#include "tests/support/DarkTheme.h"
#include "tests/support/TempSettings.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// One observed settings write. The defaulted equality lets a test compare a whole vector of
// writes, so order and repeats count as much as names and values.
struct SettingWrite {
    QString name;
    qint64 value;
    bool operator==(const SettingWrite&) const = default;
};

// A machine with one MIDI input device and no output device.
class MonitorWindowInputOnly : public ::testing::Test {
protected:
    // The members, MidiUnit among them, are already built when this body runs, so the device joins
    // a unit that exists. The observer captures `this` and therefore has to be removed before the
    // fixture dies.
    MonitorWindowInputOnly()
    {
        devices.addInputDevice("Keys In");
        SetSettingWriteObserver([this](const QString& name, qint64 value) { writes.push_back({name, value}); });
    }

    ~MonitorWindowInputOnly() override
    {
        // The window goes first, while the MIDI unit, the devices and the observer are still
        // there. A write made during its destruction still lands in a live `writes`, and only then
        // is the observer taken away.
        form.reset();
        SetSettingWriteObserver({});
    }

    // Stores both ports so that no port dialog opens at start-up.
    void storePorts(int in = 0, int out = 0)
    {
        // A failed ASSERT leaves only this helper. The test that called it carries on and is
        // marked as failed.
        ASSERT_TRUE(WriteIntegerSetting(MidiInPortValueName, in));
        ASSERT_TRUE(WriteIntegerSetting(MidiOutPortValueName, out));
    }

    // Creates the window; a port dialog that opens meanwhile is answered with OK or Cancel.
    void create(bool confirmPorts = true)
    {
        // Queued before the window exists, because a port dialog opened in the constructor blocks
        // there and only its own event loop can run the answer. With stored ports no dialog opens,
        // and the timer stays pending until the test next processes events.
        QTimer::singleShot(0, &timerContext, [this, confirmPorts] { answerPortDialog(confirmPorts); });
        // Drops the writes of the test's own preparation, so `writes` holds just what the window
        // stores from its construction on.
        writes.clear();
        form = std::make_unique<TForm1>();
        Form1 = form.get();
    }

    // Runs from the timer of create(). It may fire late, inside some other modal window such as
    // the filter or About box, so anything not named PortSetupDialog is left alone. The click ends
    // the dialog's loop and lets the window's construction go on.
    void answerPortDialog(bool confirm)
    {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != "PortSetupDialog")
            return;
        portDialogShown = true;
        // While make_unique is still constructing the window, `form` is null, and that counts as
        // not visible.
        mainVisibleDuringPortDialog = form && form->isVisible();
        dialog->findChild<QPushButton*>(confirm ? "OKButton" : "CancelButton")->click();
    }

    // Keyboard tests need this: QApplication::focusWidget() and the focus changes they rely on
    // work only in an active window.
    void showActive()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Read from the button's caption, so any text other than "Run" counts as running. The Run test
    // checks for "Stop" itself.
    bool running() const { return form->btnRun->text() != "Run"; }

    // A message as the input device delivers it: through the window procedure.
    void receive(quint8 status, quint8 data1, quint8 data2)
    {
        // The status is the low byte, then data1, then data2: 0x92, 0x3C, 0x64 packs to 0x643C92.
        // sendEvent handles the notification before it returns, so a test can check the list at
        // once without waitFor. The virtual driver is bypassed, so nothing sent this way tests the
        // echo.
        MidiNotifyEvent notification(MM_MIM_DATA, 0, status | data1 << 8 | data2 << 16);
        QCoreApplication::sendEvent(form.get(), &notification);
    }

    // Keeps the order and the repeats, since some tests count how often a value was stored.
    std::vector<SettingWrite> writesOf(const QString& name) const
    {
        std::vector<SettingWrite> result;
        for (const SettingWrite& write : writes)
            if (write.name == name)
                result.push_back(write);
        return result;
    }

    // The order of these members matters. `unit` is constructed from `devices` and must follow it,
    // and members die in reverse, so the temporary store, declared first, outlives all the others.
    TempSettings settings;
    VirtualMidiDevices devices;
    MidiUnit unit{devices};
    ErrorBoxRecorder boxes;
    std::vector<SettingWrite> writes;
    std::unique_ptr<TForm1> form;
    QObject timerContext; // an answer still pending when the test ends goes with the fixture
    // Set by answerPortDialog() and not reset by create(), so in a test that creates several
    // windows it speaks for all of them together.
    bool portDialogShown = false;
    bool mainVisibleDuringPortDialog = false;
};

// Adds an output device to the input of the base fixture, so that both ports can be chosen and Run
// is available.
class MonitorWindow : public MonitorWindowInputOnly {
protected:
    MonitorWindow() { devices.addOutputDevice("Synth Out"); }
};

TEST_F(MonitorWindow, FirstStartStoresDefaultsAsksForPortsBeforeShowingAndLoadsThePreset)
{
    create();

    EXPECT_TRUE(portDialogShown);
    EXPECT_FALSE(mainVisibleDuringPortDialog);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_FALSE(form->chkThru->isChecked());
    // The thru default is the very first write of the start-up, ahead of the ports and the preset.
    EXPECT_EQ(writes.front(), (SettingWrite{MidiThruValueName, 0}));
    // One write when the box stays clear. The start with thru stored as on, tested below, expects
    // two.
    EXPECT_EQ(writesOf(MidiThruValueName).size(), 1u);
    EXPECT_EQ(MIDI->InPortIndex, 0);
    EXPECT_EQ(MIDI->OutPortIndex, 0);
    EXPECT_EQ(ReadIntegerSetting(MidiInPortValueName, -1), 0);
    EXPECT_EQ(ReadIntegerSetting(MidiOutPortValueName, -1), 0);
    EXPECT_TRUE(form->btnRun->isEnabled());
    EXPECT_EQ(ReadIntegerSetting(CurrentPresetValueName, -1), 0);
    EXPECT_EQ(Form2->Presets->ItemIndex(), 0);
    EXPECT_EQ(Form2->Presets->Tag(), 0);
    EXPECT_EQ(Form2->GetFilterMask(), 0u) << "preset 01 was never stored: every box clear";
    // The described seven columns show; the time columns wait to be switched on.
    int shown = 0;
    for (int column = 0; column < form->EventsList->ColumnCount(); ++column)
        shown += form->EventsList->IsColumnShown(column) ? 1 : 0;
    EXPECT_EQ(shown, 7);
}

TEST_F(MonitorWindowInputOnly, FirstStartWithoutAnOutputDeviceDisablesRunAndStoresNoPort)
{
    create();
    EXPECT_TRUE(portDialogShown);
    EXPECT_EQ(MIDI->InPortIndex, -1);
    EXPECT_FALSE(form->btnRun->isEnabled());
    // OK was pressed and an input device exists, yet nothing is stored for it: without an output
    // the choice is dropped as a whole. The preset is still loaded and stored, as the next check
    // shows.
    EXPECT_TRUE(writesOf(MidiInPortValueName).empty());
    EXPECT_EQ(ReadIntegerSetting(CurrentPresetValueName, -1), 0);
}

TEST_F(MonitorWindow, StoredThruTicksTheBoxAndStoresOneTwice)
{
    storePorts();
    // A value other than 0 and 1, to show that any such number ticks the box here and is written
    // back as 1 rather than kept as 2.
    ASSERT_TRUE(WriteIntegerSetting(MidiThruValueName, 2));
    create();

    EXPECT_FALSE(portDialogShown);
    EXPECT_TRUE(form->chkThru->isChecked());
    EXPECT_EQ(writesOf(MidiThruValueName), (std::vector<SettingWrite>{{MidiThruValueName, 1}, {MidiThruValueName, 1}}));
}

TEST_F(MonitorWindow, CurrentPresetOutOfRangeOrNotANumberFallsBackToZeroAndIsStored)
{
    // One value just past the last preset, one just below the first, and one that does not parse
    // as a number.
    const QByteArray stored[] = {"Current=10", "Current=-1", "Current=seven"};
    for (const QByteArray& current : stored) {
        SCOPED_TRACE(current.toStdString());
        // QSettings writes a space in an INI key as %20, so raw text must do the same for the port
        // names to be found. Both ports are given to keep the port dialog away, and Preset0 gets a
        // mask that is not zero, so a loaded preset can be told from an empty one.
        settings.writeRawSettings("[General]\nMIDI%20In%20Port=0\nMIDI%20Out%20Port=0\nPreset0=257\n" + current + "\n");
        create();
        EXPECT_EQ(Form2->Presets->ItemIndex(), 0);
        EXPECT_EQ(Form2->GetFilterMask(), 257u);
        EXPECT_EQ(writesOf(CurrentPresetValueName).front(), (SettingWrite{CurrentPresetValueName, 0}));
        EXPECT_EQ(ReadIntegerSetting(CurrentPresetValueName, -1), 0);
        // create() builds the new window before the assignment frees the old one. Without this
        // reset two windows would exist at once in the second and third pass, sharing the globals
        // Form1 and Form2.
        form.reset();
    }
}

TEST_F(MonitorWindow, StoredCurrentPresetIsLoadedWithoutTouchingOtherPresets)
{
    // 131329 is 1 + 256 + 131072, which sets bits 0, 8 and 17. Channel bits begin at bit 8, so
    // bits 8 and 17 are the ChannelFilter entries 0 and 9 checked below.
    settings.writeRawSettings("[General]\nMIDI%20In%20Port=0\nMIDI%20Out%20Port=0\nCurrent=3\nPreset3=131329\nPreset0=5\n");
    create();

    EXPECT_EQ(Form2->Presets->ItemIndex(), 3);
    EXPECT_EQ(Form2->Presets->Tag(), 3);
    EXPECT_EQ(Form2->GetFilterMask(), 131329u);
    EXPECT_TRUE(ChannelFilter[0]);
    EXPECT_TRUE(ChannelFilter[9]);
    // Preset 0 holds a different mask, 5, so a stray store of the loaded mask under the wrong
    // number would show both as a write and as a changed value.
    EXPECT_TRUE(writesOf(PresetValueName(0)).empty());
    EXPECT_EQ(ReadIntegerSetting(PresetValueName(0), -1), 5);
}

TEST_F(MonitorWindow, RunOpensBothDevicesStoresThePresetAndLocksItStopUndoesThat)
{
    storePorts();
    create();
    Form2->chn3->setChecked(true);
    // Cleared after the box is ticked, so the list compared below contains only what Run itself
    // stores.
    writes.clear();

    form->btnRun->click();
    EXPECT_TRUE(running());
    EXPECT_EQ(form->btnRun->text(), "Stop");
    EXPECT_EQ(form->btnRun->Kind(), TBitBtnKind::bkCancel);
    EXPECT_FALSE(form->btnSetup->isEnabled());
    EXPECT_FALSE(Form2->Presets->isEnabled());
    EXPECT_TRUE(MIDI->InOpen);
    EXPECT_TRUE(MIDI->OutOpen);
    // The mask comes first, then the preset's number. Channel 3 alone is bit 8 + 2 = 10, and 1 <<
    // 10 is 1024.
    EXPECT_EQ(writes, (std::vector<SettingWrite>{{PresetValueName(0), 1024}, {CurrentPresetValueName, 0}}));

    form->btnRun->click();
    EXPECT_FALSE(running());
    EXPECT_EQ(form->btnRun->Kind(), TBitBtnKind::bkIgnore);
    EXPECT_TRUE(form->btnSetup->isEnabled());
    EXPECT_TRUE(Form2->Presets->isEnabled());
    EXPECT_FALSE(MIDI->InOpen);
    EXPECT_FALSE(MIDI->OutOpen);
    // Exactly one close for each device over the whole run: Run does not close anything beforehand
    // and Stop does not close twice.
    EXPECT_EQ(devices.callCount("inClose"), 1);
    EXPECT_EQ(devices.callCount("outClose"), 1);
}

TEST_F(MonitorWindow, RunWithARefusedDeviceStillRunsAndReportsIt)
{
    storePorts();
    // The refusal takes effect at Run, when the device is opened. It must stop neither the output
    // from opening nor the window from switching to its running state.
    devices.setInputRefused(0, true);
    create();
    form->btnRun->click();
    EXPECT_TRUE(running());
    EXPECT_EQ(boxes.texts(), QStringList{"MIDI In Port error!"});
    EXPECT_TRUE(MIDI->OutOpen);
}

TEST_F(MonitorWindow, FailedStoresShowOneBoxForTheirProblemAndRunGoesOn)
{
    storePorts();
    create();
    // Blocked only after create(), so the start-up stores succeed and the one box comes from Run,
    // which makes two writes: the mask and the preset's number.
    settings.blockWrites();
    form->btnRun->click();
    EXPECT_EQ(boxes.texts(), QStringList{"Preset saving error!"}) << "the second store fails for the same reason";
    EXPECT_TRUE(running());
    EXPECT_FALSE(Form2->Presets->isEnabled());
}

TEST_F(MonitorWindow, SpaceTogglesOnceAndDoesNothingElseWhateverHasTheFocus)
{
    storePorts();
    create();
    showActive();
    EXPECT_EQ(QApplication::focusWidget(), form->EventsList) << "the list has the focus first";
    // Running with three rows in the list, so that a Space that also reached Clear or the list
    // would leave a visible trace.
    form->btnRun->click();
    for (int i = 0; i < 3; ++i)
        receive(0x92, 0x3C, 0x64);
    ASSERT_EQ(form->EventsList->RowCount(), 3);

    for (QWidget* focus : std::initializer_list<QWidget*>{form->EventsList, form->btnRun, form->btnClear, form->chkThru}) {
        focus->setFocus();
        writes.clear();
        // Comparing with the state before the key catches a double toggle too: if both the window
        // and a focused Run button acted on one Space, the second toggle would undo the first.
        // Space and then Shift+Space bring each pass back to running.
        const bool before = running();
        QTest::keyClick(focus, Qt::Key_Space);
        EXPECT_NE(running(), before) << focus->objectName().toStdString();
        QTest::keyClick(focus, Qt::Key_Space, Qt::ShiftModifier);
        EXPECT_EQ(running(), before) << focus->objectName().toStdString();
        // Clear is not clicked, "MIDI Thru" neither ticked nor stored, no row selected.
        EXPECT_EQ(form->EventsList->RowCount(), 3) << focus->objectName().toStdString();
        EXPECT_FALSE(form->chkThru->isChecked()) << focus->objectName().toStdString();
        EXPECT_TRUE(writesOf(MidiThruValueName).empty()) << focus->objectName().toStdString();
        EXPECT_TRUE(form->EventsList->SelectedRows().isEmpty()) << focus->objectName().toStdString();
    }

    // Other keys still reach the control that has the focus.
    form->EventsList->setFocus();
    QTest::keyClick(form->EventsList, Qt::Key_Home);
    EXPECT_EQ(form->EventsList->SelectedRows(), QList<qsizetype>{0});
    EXPECT_TRUE(running());
}

TEST_F(MonitorWindow, SpaceTogglesAlsoWhileRunIsDisabled)
{
    storePorts();
    create();
    showActive();
    // QAbstractButton::click() does nothing on a disabled button, so Space has to toggle by
    // another way than clicking Run. Escape behaves differently and respects the disabled state,
    // as the next test shows.
    form->btnRun->setEnabled(false);
    form->EventsList->setFocus();
    QTest::keyClick(form->EventsList, Qt::Key_Space);
    EXPECT_TRUE(running());
    QTest::keyClick(form->EventsList, Qt::Key_Space);
    EXPECT_FALSE(running());
}

TEST_F(MonitorWindow, EscapeStopsOnlyWhileRunningWithoutModifiersAndWithRunEnabled)
{
    storePorts();
    create();
    showActive();
    // While stopped, Escape must not act as a toggle and start the monitor.
    QTest::keyClick(form->EventsList, Qt::Key_Escape);
    EXPECT_FALSE(running());

    form->btnRun->click();
    QTest::keyClick(form->EventsList, Qt::Key_Escape, Qt::ShiftModifier);
    QTest::keyClick(form->EventsList, Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_TRUE(running());
    form->btnRun->setEnabled(false);
    QTest::keyClick(form->EventsList, Qt::Key_Escape);
    EXPECT_TRUE(running());
    form->btnRun->setEnabled(true);
    QTest::keyClick(form->EventsList, Qt::Key_Escape);
    EXPECT_FALSE(running());
}

TEST_F(MonitorWindow, MessagesAreFilteredEchoedAndListedWithTheWidthRule)
{
    storePorts();
    create();
    form->btnRun->click();
    form->chkThru->setChecked(true);
    // Channels are counted from 1 on the boxes and from 0 in the status byte, so this blocks 0x91.
    // Of the three messages below, 0x92 (channel 3) and the system byte 0xFE pass: two rows and
    // two echoes.
    Form2->chn2->setChecked(true);

    // Through the driver, which judges and echoes each message as it arrives.
    devices.sendInput(0, {0x92, 0x3C, 0x64});
    devices.sendInput(0, {0x91, 0x3C, 0x64});
    devices.sendInput(0, {0xFE});
    ASSERT_TRUE(waitFor([&] { return form->EventsList->RowCount() == 2; }));
    form->btnClear->click();
    EXPECT_EQ(devices.sentTo(0), (QList<QByteArray>{QByteArray::fromHex("923c64"), QByteArray::fromHex("fe")}));
    devices.sendInput(0, {0x92, 0x3C, 0x64});
    ASSERT_TRUE(waitFor([&] { return form->EventsList->RowCount() == 1; }));
    // Numbering starts again after Clear. The channel column shows 3 for status 0x92, the low four
    // bits plus one.
    EXPECT_EQ(form->EventsList->CellText(0, 1), "1");
    EXPECT_EQ(form->EventsList->CellText(0, 3), "Note On");
    EXPECT_EQ(form->EventsList->CellText(0, 4), "3");

    form->chkThru->setChecked(false);
    // One row is already listed, so 24 more make 25, the last count at which the list keeps its
    // normal width. The 26th row widens it by 17, from 930 to 947.
    for (int i = 1; i < 25; ++i)
        devices.sendInput(0, {0xF8});
    ASSERT_TRUE(waitFor([&] { return form->EventsList->RowCount() == 25; }));
    EXPECT_EQ(form->EventsList->width(), 930);
    devices.sendInput(0, {0xF8});
    ASSERT_TRUE(waitFor([&] { return form->EventsList->RowCount() == 26; }));
    EXPECT_EQ(form->EventsList->RowCount(), 26);
    EXPECT_EQ(form->EventsList->width(), 947);
    // Two echoes from before Clear and one after it. The 25 clock bytes came with thru off and add
    // nothing, and Clear does not touch what was sent.
    EXPECT_EQ(devices.sentTo(0).size(), 3);
}

TEST_F(MonitorWindow, ThruSendsEachListedMessageWithTheBytesItArrivedWith)
{
    // A message and its expected echo, both in hex. Short messages such as 90 3c must come out
    // with two bytes, not padded to three, which is why the length is part of the comparison.
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"923c64", "923c64"}, {"903c", "903c"}, {"a03c10", "a03c10"}, {"b00764", "b00764"},
        {"c305", "c305"},     {"d440", "d440"},   {"ef0040", "ef0040"}, {"f110", "f110"},
        {"f20102", "f20102"}, {"f305", "f305"},   {"f6", "f6"},         {"f8", "f8"},
        {"fe", "fe"},         {"ff", "ff"},       {"f7", "f7"},
        // The undefined system bytes, like every other system message.
        {"f4", "f4"}, {"f5", "f5"}, {"f9", "f9"}, {"fd", "fd"},
        // Data bytes first (running status): the bytes as they arrived.
        {"3c40", "3c40"}, {"40", "40"}, {"050709", "050709"},
    };
    storePorts();
    create();
    form->btnRun->click();
    form->chkThru->setChecked(true);
    QList<QByteArray> expected;
    for (const Case& c : cases) {
        const QByteArray in = QByteArray::fromHex(c.in);
        devices.sendInput(0, std::vector<unsigned char>(in.begin(), in.end()));
        expected.append(QByteArray::fromHex(c.out));
    }
    // Every case gives one row, whatever its length or first byte. Once all rows are there, all
    // the messages have been through the driver and the echoes can be compared in order.
    ASSERT_TRUE(waitFor([&] { return form->EventsList->RowCount() == qsizetype(std::size(cases)); }))
        << form->EventsList->RowCount() << " rows";
    EXPECT_EQ(devices.sentTo(0), expected);
}

TEST_F(MonitorWindow, ClearWhileRunningEmptiesRestoresTheWidthAndNumbersFromOne)
{
    storePorts();
    create();
    form->btnRun->click();
    // Thirty rows are past the limit of 25, so the list is wide before Clear and its return to 930
    // can be seen.
    for (int i = 0; i < 30; ++i)
        receive(0x90, quint8(i), 100);
    ASSERT_EQ(form->EventsList->width(), 947);

    form->btnClear->click();
    EXPECT_EQ(form->EventsList->RowCount(), 0);
    EXPECT_EQ(form->EventsList->width(), 930);
    receive(0xB0, 7, 100);
    EXPECT_EQ(form->EventsList->CellText(0, 1), "1");
    EXPECT_EQ(form->EventsList->CellText(0, 5), "07 Volume MSB");
    EXPECT_TRUE(running());
}

TEST_F(MonitorWindow, WindowProcedureRoutesEachNotificationAndPassesEveryEventOn)
{
    storePorts();
    create();
    form->btnRun->click();
    devices.sendInput(0, {0x92, 0x3C, 0x64});
    // A system exclusive message makes no row. Its six bytes go to MIDI->SysexData, which is why
    // three inputs are awaited as two rows plus a length of 6.
    devices.sendInput(0, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7});
    devices.sendInput(0, {0xC5, 0x10});
    ASSERT_TRUE(waitFor([&] { return form->EventsList->RowCount() == 2 && MIDI->SysexLength == 6; }));
    // The newest row is row 0, so the note that arrived first has moved down to row 1.
    EXPECT_EQ(form->EventsList->CellText(1, 3), "Note On");
    EXPECT_EQ(form->EventsList->CellText(0, 3), "ProgramChange");
    EXPECT_EQ(MIDI->SysexData, (TSysexArray{char(0xF0), 0x7E, 0x7F, 0x06, 0x01, char(0xF7)}));

    // Routed notifications are not consumed: the window's own processing still sees them.
    struct Watcher : QObject {
        int seen = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // The comparison adds 1 for each MIDI notification and 0 for any other event.
            // Returning false lets the event continue to the window, so the row is still added.
            seen += e->type() == MidiNotifyEvent::eventType();
            return false;
        }
    } watcher;
    form->installEventFilter(&watcher);
    receive(0x80, 1, 2);
    EXPECT_EQ(watcher.seen, 1);
    EXPECT_EQ(form->EventsList->RowCount(), 3);
    form->removeEventFilter(&watcher);
}

TEST_F(MonitorWindow, FilterWindowOpensModallyWhileRowsKeepArriving)
{
    storePorts();
    create();
    form->btnRun->click();
    // Starts as true so that the check below fails if the timer's code never ran.
    bool presetsEnabled = true;
    // Has to be queued before the click, which returns only when the modal window closes. The code
    // runs in the event loop of that window, where it sends a note, waits for its row and then
    // closes the window.
    QTimer::singleShot(0, [&] {
        presetsEnabled = Form2->Presets->isEnabled();
        devices.sendInput(0, {0x90, 60, 100});
        waitFor([&] { return form->EventsList->RowCount() == 1; });
        Form2->BitBtn1->click();
    });
    form->btnFilter->click();
    EXPECT_FALSE(presetsEnabled);
    EXPECT_EQ(form->EventsList->RowCount(), 1);
}

TEST_F(MonitorWindow, AboutBoxOpensModallyWhileRowsKeepArriving)
{
    storePorts();
    create();
    form->btnRun->click();
    // A QPointer becomes null when its object is deleted, so it can be tested after the box has
    // gone, where a plain pointer would dangle.
    QPointer<QWidget> about;
    QTimer::singleShot(0, [&] {
        about = QApplication::activeModalWidget();
        devices.sendInput(0, {0x90, 60, 100});
        waitFor([&] { return form->EventsList->RowCount() == 1; });
        about->findChild<QPushButton*>("OKButton")->click();
    });
    form->btnAbout->click();
    EXPECT_EQ(form->EventsList->RowCount(), 1);
    EXPECT_TRUE(about.isNull()) << "the box is freed when it closes";
}

TEST_F(MonitorWindow, ClosingWhileMessagesStreamHandlesNoneAfterTheFilterWindowIsGone)
{
    storePorts();
    create();
    form->btnRun->click();
    // No event loop runs between the sends and close(), so the notifications of this burst are
    // still waiting when the window closes. The modulo keeps the last byte within the 0 to 127 of
    // a MIDI data byte.
    for (int i = 0; i < 1000; ++i)
        devices.sendInput(0, {0x90, 60, quint8(i % 128)});
    form->close();
    EXPECT_EQ(Form2, nullptr);
    // Taken right after close() as the reference. Neither the notifications still queued nor the
    // message sent afterwards may add a row, since handling one would need the filter window that
    // is already gone.
    const qsizetype listed = form->EventsList->RowCount();
    QCoreApplication::processEvents();
    devices.sendInput(0, {0x90, 61, 1});
    QCoreApplication::processEvents();
    EXPECT_EQ(form->EventsList->RowCount(), listed);
    form.reset();
    EXPECT_TRUE(MIDI->InOpen) << "the unit closes the devices at the end";
}

TEST_F(MonitorWindow, WindowDestroyedWithoutClosingLetsGoOfTheFilterWindowAndTheHandler)
{
    storePorts();
    create();
    form->btnRun->click();
    form.reset();
    EXPECT_EQ(Form2, nullptr);
    // The unit outlives the window here, so a handler left in place would call into a destroyed
    // object with the next message.
    EXPECT_FALSE(MIDI->OnShortMessage);
}

TEST_F(MonitorWindow, LayoutMatchesTheForm)
{
    storePorts();
    create();
    EXPECT_EQ(form->windowTitle(), "DA ZIDA Vevuzav");
    EXPECT_EQ(form->size(), QSize(972, 453));
    // The list starts at x = 24. At its wide size of 947 it ends at 971, still inside the window's
    // 972.
    EXPECT_EQ(form->EventsList->geometry(), QRect(24, 32, 930, 401));
    EXPECT_EQ(form->btnRun->geometry().x(), 183);
    EXPECT_EQ(form->chkThru->geometry().x(), 537);
    // The window has not been shown, so isVisible() would be false for every control.
    // isVisibleTo() tells whether this one is hidden in its own right.
    EXPECT_FALSE(form->ccNames->isVisibleTo(form.get()));
    // One entry for each controller number, 0 to 127. A controller without a name keeps its
    // two-digit number and the space, as entry 9 shows.
    EXPECT_EQ(form->ccNames->count(), 128);
    EXPECT_EQ(form->ccNames->itemText(9), "09 ");
    EXPECT_EQ(form->btnRun->toolTip(), "Run or stop");
    EXPECT_EQ(form->btnRun->statusTip(), "Run or stop monitor");
    EXPECT_EQ(form->EventsList->ColumnCaption(2), QString::fromUtf8("     Hex    \u00B7   Decimal   \u00B7           Binary          "));
    // The padding is part of the layout: 12 + 13 + 27 characters and two middle dots, each a
    // single QChar once decoded from UTF-8, make 54.
    EXPECT_EQ(form->EventsList->ColumnCaption(2).size(), 54);
    EXPECT_TRUE(form->chkThru->toolTip().isEmpty());
    const QIcon stopped = form->btnRun->icon();
    form->btnRun->click();
    // QIcon has no equality operator, so the icons are compared as rendered images.
    EXPECT_NE(form->btnRun->icon().pixmap(16).toImage(), stopped.pixmap(16).toImage());
}

// On the window's black, under a dark theme as under the default one: the list's border, the header
// up to the list's right edge and the Thru box stand out, measured on the painted pixels.
TEST_F(MonitorWindow, ListBorderHeaderAndThruBoxStandOutOnTheBlackUnderADarkTheme)
{
    const ScopedDarkPalette dark;
    storePorts();
    create();
    showActive();
    const QImage painted = form->grab().toImage();
    // Translates a point in a widget's own coordinates to the grabbed image, taking one image
    // pixel for each widget pixel.
    const auto pixelOf = [&](QWidget* widget, QPoint point) { return painted.pixelColor(widget->mapTo(form.get(), point)); };
    // Three pixels left of the list is the bare window. It is the reference for the contrasts
    // below, so it must really be black.
    const QColor black = pixelOf(form->EventsList, QPoint(-3, 100));
    ASSERT_EQ(black, QColor(Qt::black));

    EXPECT_GE(ContrastRatio(pixelOf(form->EventsList, QPoint(0, 100)), black), 7.0) << "the list's border";
    QHeaderView* header = form->EventsList->Header();
    // The next check samples two pixels from the header's right end. Were the columns to fill the
    // header, that point would lie on a column and prove nothing about the space after the last
    // one.
    ASSERT_LT(header->length(), header->width()) << "the columns leave room at the header's end";
    EXPECT_EQ(pixelOf(header, QPoint(header->width() - 2, header->height() / 2)), header->palette().color(QPalette::Button))
        << "the header past its last column wears the header's face, not the bar's black";

    QStyleOptionButton option;
    option.initFrom(form->chkThru);
    // The style decides where the indicator sits and how large it is, so it is asked instead of
    // assuming a position. The box is unticked here, so its centre shows the face and not a tick
    // mark.
    const QRect box = form->chkThru->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, form->chkThru);
    EXPECT_GE(ContrastRatio(pixelOf(form->chkThru, box.center()), black), 7.0) << "the Thru box";
}

}
