// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor window over JACK when the outside fails: the server stopped (killed or told to) while
// a backlog waits and then started again under the same name, the server frozen, the monitor's
// own output patched to its own input, and the input's source quitting.
#include "midi/DI_ZAVI_Vurezed.h"
#include "eventlist/EventList.h"
#include "monitor/LostCountField.h"
#include "monitor/Main.h"
#include "filter/MIDIFilter.h"
#include "widgets/BitBtn.h"
#include "widgets/RadioGroup.h"
#include "devices/SystemBackends.h"
#include "devices/SystemMidiDevices.h"
#include "settings/RegUtils.h"
#include "tests/support/DeviceLists.h"
#include "tests/support/ErrorBoxRecorder.h"
#include "tests/support/JackPeers.h"
#include "tests/support/JackPortBank.h"
#include "tests/support/PrivateJackServerTest.h"
#include "tests/support/TempSettings.h"
#include "tests/support/WaitFor.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QThread>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>

namespace {

const QStringList SequencerArguments = {"24000", "0", "60", "8000", "12000", "63", "8000"};
const QString OwnInput = "DA ZIDA Vevuzav:input";
const QString OwnOutput = "DA ZIDA Vevuzav:output";
// The monitor's wait on a server that does not answer, and a margin for a loaded machine.
constexpr qint64 StopBoundMs = 2000 + 500;
// How long a wait on the server and the window may take here.
constexpr int FaultWaitMs = 10000;
const QString LoopNote = "connection from MIDI Out to MIDI In removed (it would loop)";

class MonitorOverFailingJack : public PrivateJackServerTest {
protected:
    void setUpOnServer() override
    {
        startPeers();
        ASSERT_TRUE(storePortsOfPeers());
        devices = std::make_unique<SystemMidiDevices>(systemMidiBackends());
        unit = std::make_unique<MidiUnit>(*devices);
        form = std::make_unique<TForm1>();
    }

    void TearDown() override
    {
        form.reset();
        unit.reset();
        devices.reset();
    }

    void startPeers()
    {
        source = server->startClient("jack_midiseq", QStringList{"fault_source"} + SequencerArguments);
        server->startClient("jack_midi_dump", {"fault_sink"});
    }

    bool peersReady() const
    {
        return server->waitForPort("fault_source:out") && server->waitForPort("fault_sink:input");
    }

    // Stores the positions of the source and the sink in a fresh device list.
    bool storePortsOfPeers()
    {
        if (!peersReady())
            return false;
        SystemMidiDevices lister(systemMidiBackends());
        const int in = indexContaining(inputNames(lister), "fault_source");
        const int out = indexContaining(outputNames(lister), "fault_sink");
        return in >= 0 && out >= 0 && WriteIntegerSetting(MidiInPortValueName, in)
            && WriteIntegerSetting(MidiOutPortValueName, out);
    }

    bool running() const { return form->btnRun->text() != "Run"; }
    QString lostField() const { return form->StatusBar1->findChild<LostCountField*>("LostCount")->text(); }
    // The field without the periods the JACK server skipped, which a loaded machine adds at any time.
    QString lostFieldBesidesXruns() const
    {
        static const QRegularExpression xruns("(^|, )[0-9,]+ JACK xruns?$");
        return lostField().remove(xruns);
    }

    bool rowsArrive()
    {
        const qsizetype before = form->EventsList->RowCount();
        return waitFor([&] { return form->EventsList->RowCount() >= before + 2; }, FaultWaitMs);
    }

    TempSettings settings;
    ErrorBoxRecorder boxes;
    QProcess* source = nullptr;
    std::unique_ptr<SystemMidiDevices> devices;
    std::unique_ptr<MidiUnit> unit;
    std::unique_ptr<TForm1> form;
};

// 100,000 notes wait in the rings with thru on when the server stops, killed or told to: the
// monitor lists what came, is back at "Run" within a second with one box, and runs again once a
// server is back under the same name.
TEST_F(MonitorOverFailingJack, ServerStoppingWithABacklogStopsTheMonitorOnceAndRunWorksAfterARestart)
{
    constexpr int Backlog = 100000;
    constexpr int NotesPerCycle = 500;
    form->chkThru->setChecked(true);
    for (const bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "SIGKILL" : "SIGTERM");
        auto player = std::make_unique<JackEventPlayer>("backlog_source");
        ASSERT_TRUE(player->ready());
        const int in = indexContaining(inputNames(*devices), "backlog_source");
        ASSERT_GE(in, 0);
        MIDI->InPortIndex = in;
        const qsizetype before = form->EventsList->RowCount();
        form->btnRun->click();
        ASSERT_TRUE(running());
        ASSERT_TRUE(MIDI->InOpen && MIDI->OutOpen);

        std::vector<std::vector<MidiEvent>> cycles(Backlog / NotesPerCycle);
        for (size_t c = 0; c < cycles.size(); ++c)
            for (int n = 0; n < NotesPerCycle; ++n)
                cycles[c].push_back({0x90, static_cast<unsigned char>(n % 128), static_cast<unsigned char>(c % 127 + 1)});
        const quint64 xrunsBefore = MIDI->losses().xruns;
        player->play(cycles);
        // The UI thread takes nothing meanwhile: the whole burst waits in the rings.
        const QDeadlineTimer played(20000);
        while (!player->done() && !played.hasExpired())
            QThread::msleep(5);
        ASSERT_TRUE(player->done());
        QThread::msleep(100);

        if (killed)
            server->kill();
        else
            server->terminate();
        // What arrived before is listed first, then the monitor stops at once. How long the
        // listing takes is the UI thread's speed, which the benches measure.
        QElapsedTimer sinceStop;
        sinceStop.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->EventsList->RowCount() - before == Backlog || !running(); }, 10000));
        QElapsedTimer sinceListed;
        sinceListed.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !running(); }, 5000));
        EXPECT_LT(sinceListed.elapsed(), 1000);
        RecordProperty(killed ? "killed_back_at_run_ms" : "terminated_back_at_run_ms", int(sinceStop.elapsed()));
        std::cout << (killed ? "SIGKILL" : "SIGTERM") << ": back at Run " << sinceStop.elapsed() << " ms after the stop\n";
        // A period the server skipped on a loaded machine loses its events inside JACK, before
        // the monitor: at most one cycle each, and the xrun count says so.
        const qsizetype listed = form->EventsList->RowCount() - before;
        if (const auto skipped = qsizetype(MIDI->losses().xruns - xrunsBefore); skipped == 0) {
            EXPECT_EQ(listed, Backlog);
        } else {
            EXPECT_LE(listed, Backlog);
            EXPECT_GE(listed, Backlog - skipped * NotesPerCycle) << skipped << " xruns";
        }
        EXPECT_EQ(boxes.texts(), QStringList{"The JACK server stopped."});
        // Each echo left in the cycle its note came in: none waited for the window to find the
        // server gone.
        EXPECT_FALSE(lostField().contains("not sent")) << lostField().toStdString();
        EXPECT_FALSE(lostField().contains("overflow")) << lostField().toStdString();
        EXPECT_FALSE(MIDI->InOpen);
        EXPECT_FALSE(MIDI->OutOpen);
        EXPECT_TRUE(Form2->Presets->isEnabled());
        QTest::qWait(200);
        EXPECT_EQ(boxes.texts().size(), 1);
        boxes.clear();
        player.reset();

        ASSERT_TRUE(server->restart());
        startPeers();
        ASSERT_TRUE(waitFor([&] { return storePortsOfPeers(); }, FaultWaitMs));
        MIDI->InPortIndex = ReadIntegerSetting(MidiInPortValueName, -1);
        MIDI->OutPortIndex = ReadIntegerSetting(MidiOutPortValueName, -1);
        form->btnRun->click();
        EXPECT_TRUE(running());
        EXPECT_TRUE(MIDI->InOpen);
        EXPECT_TRUE(MIDI->OutOpen);
        EXPECT_TRUE(rowsArrive());
        form->btnRun->click();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(", ").toStdString();
    }
}

// Faults of the server and of a patchbay while the monitor runs with thru on: each is met without a
// wait past the bound and without an endless loop, and Run works again afterwards without a box.
TEST_F(MonitorOverFailingJack, ServerAndPatchbayFaultsLeaveTheMonitorUsable)
{
    const struct {
        const char* name;
        std::function<void()> fault;
    } faults[] = {
        {"own output patched to own input by a peer",
         [this] {
             JackPortBank watcher("loop_watcher", 0);
             ASSERT_TRUE(watcher.ready());
             const qsizetype before = form->EventsList->RowCount();
             ASSERT_TRUE(server->connect(OwnOutput, OwnInput));
             EXPECT_TRUE(QTest::qWaitFor([&] { return lostFieldBesidesXruns() == LoopNote; }, 5000)) << lostField().toStdString();
             EXPECT_FALSE(watcher.connectionsOf(OwnOutput).contains(OwnInput));
             EXPECT_EQ(watcher.connectionsOf(OwnOutput), QStringList{"fault_sink:input"});
             // The source sends 4 notes in half a second; a loop would list one row per period per note.
             QTest::qWait(500);
             const qsizetype during = form->EventsList->RowCount() - before;
             EXPECT_LT(during, 40) << "rows since the connection";
             QTest::qWait(500);
             EXPECT_LT(form->EventsList->RowCount() - before - during, 10) << "rows in the half second after";
             form->btnRun->click();
         }},
        {"server frozen (SIGSTOP) at Stop",
         [this] {
             server->freeze();
             QElapsedTimer stop;
             stop.start();
             form->btnRun->click();
             const qint64 stopMs = stop.elapsed();
             std::cout << "Stop on a frozen server returned after " << stopMs << " ms\n";
             EXPECT_LT(stopMs, StopBoundMs);
             EXPECT_FALSE(running());
             EXPECT_FALSE(MIDI->InOpen);
             EXPECT_FALSE(MIDI->OutOpen);
             server->thaw();
             // The closes left waiting end once it answers again.
             EXPECT_TRUE(waitFor([&] {
                 const QStringList ports = server->ports();
                 return !ports.contains(OwnInput) && !ports.contains(OwnOutput);
             }, FaultWaitMs));
         }},
    };
    form->chkThru->setChecked(true);
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        form->btnRun->click();
        ASSERT_TRUE(running());
        ASSERT_TRUE(rowsArrive());
        fault.fault();
        ASSERT_FALSE(running());

        form->btnRun->click();
        EXPECT_TRUE(MIDI->InOpen && MIDI->OutOpen);
        EXPECT_TRUE(rowsArrive());
        form->btnRun->click();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(", ").toStdString();
        boxes.clear();
    }
}

TEST_F(MonitorOverFailingJack, SourceQuittingWhileRunningLeavesTheMonitorWorking)
{
    form->btnRun->click();
    ASSERT_TRUE(rowsArrive());

    source->kill();
    source->waitForFinished();
    ASSERT_TRUE(waitFor([&] { return !server->ports().contains("fault_source:out"); }, FaultWaitMs));
    QTest::qWait(200);
    const qsizetype listed = form->EventsList->RowCount();
    QTest::qWait(200);
    EXPECT_EQ(form->EventsList->RowCount(), listed);

    form->btnRun->click();
    EXPECT_FALSE(running());
    EXPECT_FALSE(MIDI->InOpen);
    form->btnRun->click();
    EXPECT_EQ(boxes.texts(), QStringList{"MIDI In Port error!"}) << "the source is gone: its port does not open";
    form->btnRun->click();
}

}
