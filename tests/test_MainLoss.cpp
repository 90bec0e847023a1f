// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor window when the device layer loses something: an input lost for good stops the
// monitor with one box, and dropped messages show in the status bar until Clear or Run.
#include "filter/MIDIFilter.h"
#include "midi/DI_ZAVI_Vurezed.h"
#include "eventlist/EventList.h"
#include "monitor/LostCountField.h"
#include "monitor/Main.h"
#include "settings/RegUtils.h"
#include "widgets/BitBtn.h"
#include "widgets/RadioGroup.h"
#include "tests/support/ErrorBoxRecorder.h"
#include "tests/support/RunningMonitor.h"

#include <QCheckBox>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Rings with room for this many messages, so that a test can overflow them.
constexpr size_t SmallRing = 64;

// The monitor starts out stopped, so each test picks the click that runs it and what the device
// layer does before and after.
class MonitorLosing : public ::testing::Test, protected RunningMonitor {
protected:
    MonitorLosing() : RunningMonitor({.ringCapacity = SmallRing, .start = {.run = false}})
    {
        // findChild gives null when the status bar has no child of that name, so the tests that
        // read the field check it first.
        field = form->StatusBar1->findChild<LostCountField*>("LostCount");
    }

    // The form belongs to the base, which is destroyed after this class's members; releasing it
    // here lets it go while boxes still exists.
    ~MonitorLosing() override { form.reset(); }

    bool running() const { return form->btnRun->text() != "Run"; }
    // The remainder keeps the note number a valid data byte, 0 to 127: a count of 256 sends each
    // number twice.
    void sendNotes(int count)
    {
        for (int i = 0; i < count; ++i)
            devices.sendInput(0, {0x90, quint8(i % 128), 1});
    }

    ErrorBoxRecorder boxes;
    LostCountField* field = nullptr;
};

TEST_F(MonitorLosing, InputLostWhileRunningStopsAsStopWouldWithOneBox)
{
    form->btnRun->click();
    sendNotes(3);
    devices.loseInput(0);
    // qWaitFor runs the event loop while it polls, which lets the window react to the loss and
    // list the three notes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !running(); }, 1000));
    EXPECT_EQ(form->EventsList->RowCount(), 3) << "what came before the loss is listed first";
    EXPECT_FALSE(MIDI->InOpen);
    EXPECT_FALSE(MIDI->OutOpen);
    EXPECT_TRUE(form->btnSetup->isEnabled());
    EXPECT_TRUE(Form2->Presets->isEnabled());
    EXPECT_EQ(form->btnRun->Kind(), TBitBtnKind::bkIgnore);
    ASSERT_EQ(boxes.texts(), QStringList{"The JACK server stopped."});
    EXPECT_EQ(boxes.boxes().front().icon, ErrorBoxIcon::Error);
    EXPECT_EQ(boxes.boxes().front().owner, form.get());

    // More turns of the event loop would bring out a second box if the stop reported the same loss
    // again.
    QTest::qWait(50);
    EXPECT_EQ(boxes.texts().size(), 1);
    form->btnRun->click();
    EXPECT_TRUE(running());
    // Rows outlive both the loss and the new Run: three from before and this one make four.
    sendNotes(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->EventsList->RowCount() == 4; }, 1000));
}

TEST_F(MonitorLosing, TheBoxSaysWhatWasLost)
{
    const struct {
        InputLoss why;
        QString text;
    } cases[] = {
        {InputLoss::ServerStopped, "The JACK server stopped."},
        {InputLoss::PortGone, "The MIDI In port went away."},
    };
    for (const auto& loss : cases) {
        // Both cases share one window and one recorder; without this the second comparison would
        // still find the first text.
        boxes.clear();
        // The loss in the previous pass left the monitor stopped, so this click runs it again
        // instead of stopping it.
        form->btnRun->click();
        devices.loseInput(0, loss.why);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !running(); }, 1000)) << loss.text.toStdString();
        EXPECT_EQ(boxes.texts(), QStringList{loss.text});
    }
}

TEST_F(MonitorLosing, InputLostAfterStopSaysNothing)
{
    form->btnRun->click();
    // No turn of the event loop lies between the loss and the click that stops, so news of it may
    // still be on its way to a stopped monitor; the wait gives it time to arrive.
    devices.loseInput(0);
    form->btnRun->click();
    QTest::qWait(50);
    EXPECT_FALSE(running());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(MonitorLosing, DroppedMessagesShowAtTheRightUntilClearOrRun)
{
    ASSERT_NE(field, nullptr);
    form->btnRun->click();
    // With the output full each echo is lost, so the output count must equal the number sent, 256.
    devices.setOutputFull(0, true);
    form->chkThru->setChecked(true);
    // The UI thread takes nothing meanwhile: what does not fit the rings is lost. Thru echoes
    // each message as it arrives, whether the rings have room for it or not.
    // Far more than the rings hold, whatever their records' size rounds them up to.
    const int sent = 4 * int(SmallRing);
    sendNotes(sent);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->EventsList->RowCount() > 0; }, 1000));
    QTest::qWait(20);
    const qsizetype listed = form->EventsList->RowCount();
    EXPECT_LT(listed, qsizetype(sent));
    // A message is either listed or counted as lost: if 100 of the 256 were listed, the field
    // would have to say 156.
    const quint64 inputLost = quint64(sent - listed);
    field->refresh();
    EXPECT_EQ(field->text(), QStringLiteral("%1 lost (input overflow), %2 lost (output overflow)").arg(inputLost).arg(sent));
    // isVisible is false for a child of a window that is not shown, so the field is held to it
    // only when the form shows.
    EXPECT_TRUE(field->isVisible() || !form->isVisible());

    form->btnClear->click();
    EXPECT_EQ(field->text(), QString());
    // The list has caught up and the rings have room again, so only the two echoes are lost and
    // the input part drops out of the text.
    sendNotes(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { field->refresh(); return field->text() == "2 lost (output overflow)"; }, 1000))
        << field->text().toStdString();

    form->btnRun->click();
    form->btnRun->click();
    EXPECT_EQ(field->text(), QString()) << "Run starts counting afresh";
}

TEST_F(MonitorLosing, ServerXrunsShowBesideTheLossesUntilClearOrRun)
{
    ASSERT_NE(field, nullptr);
    // These four come before Run and must stay out: after three more the field says 3, not 7.
    devices.addXruns(4);
    form->btnRun->click();
    devices.addXruns(3);
    field->refresh();
    EXPECT_EQ(field->text(), "3 JACK xruns") << "only those since Run";

    form->btnClear->click();
    devices.addXruns(1);
    field->refresh();
    EXPECT_EQ(field->text(), "1 JACK xrun");
}

// A backend that took away a connection from our output to our input (the ALSA sequencer's and
// JACK's do): the status bar says so once, until Clear or Run.
TEST_F(MonitorLosing, ALoopCutByTheDeviceLayerShowsOneNoteUntilClearOrRun)
{
    ASSERT_NE(field, nullptr);
    const QString note = "connection from MIDI Out to MIDI In removed (it would loop)";
    devices.addCutLoops(1);
    form->btnRun->click();
    field->refresh();
    EXPECT_EQ(field->text(), QString()) << "cut before this Run";
    devices.addCutLoops(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->text() == note; }, 2000)) << "the field's own poll shows it";
    devices.addCutLoops(2);
    field->refresh();
    EXPECT_EQ(field->text(), note) << "one note, however many were cut";

    // Three loops were cut since Run, one and then two; the refresh after Clear shows that none of
    // them brings the note back.
    form->btnClear->click();
    field->refresh();
    EXPECT_EQ(field->text(), QString());
}

TEST(LostCountText, GroupsThousandsAndNamesTheSide)
{
    // A count of zero adds no part, so all zeros give an empty text.
    EXPECT_EQ(LostCountField::describe({0, 0}), QString());
    EXPECT_EQ(LostCountField::describe({1234, 0}), "1,234 lost (input overflow)");
    EXPECT_EQ(LostCountField::describe({0, 1234567}), "1,234,567 lost (output overflow)");
    EXPECT_EQ(LostCountField::describe({5, 6}), "5 lost (input overflow), 6 lost (output overflow)");
    EXPECT_EQ(LostCountField::describe({0, 0, 1}), "1 JACK xrun");
    EXPECT_EQ(LostCountField::describe({0, 2, 1500}), "2 lost (output overflow), 1,500 JACK xruns");
    EXPECT_EQ(LostCountField::describe({0, 0, 0, 235000}), "235,000 not sent (JACK server stopped)");
    EXPECT_EQ(LostCountField::describe({0, 3, 0, 4}), "3 lost (output overflow), 4 not sent (JACK server stopped)");
    EXPECT_EQ(LostCountField::describe({0, 0, 0, 0, 1}), "connection from MIDI Out to MIDI In removed (it would loop)");
    // The parts have an order of their own: the loop note leads although its count is the fifth
    // value.
    EXPECT_EQ(LostCountField::describe({7, 0, 0, 0, 3}),
              "connection from MIDI Out to MIDI In removed (it would loop), 7 lost (input overflow)");
    EXPECT_EQ(LostCountField::describe({.sysexDamaged = 1}), "1 sysex message damaged");
    // Damaged sysex stands between the losses and the xruns, and each part chooses singular or
    // plural by its own count.
    EXPECT_EQ(LostCountField::describe({.input = 5, .xruns = 1, .sysexDamaged = 1500}),
              "5 lost (input overflow), 1,500 sysex messages damaged, 1 JACK xrun");
}

} // namespace
