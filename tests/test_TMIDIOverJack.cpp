// SPDX-License-Identifier: GPL-3.0-or-later
// The system MIDI driver end to end: a private JACK server, its example clients as peers, TMIDI on top.
#include "midi/DI_ZAVI_Vurezed.h"
#include "widgets/MainForm.h"
#include "devices/SystemBackends.h"
#include "devices/SystemMidiDevices.h"
#include "tests/support/DeviceLists.h"
#include "tests/support/ErrorBoxRecorder.h"
#include "tests/support/JackPeers.h"
#include "tests/support/JackPortBank.h"
#include "tests/support/MidiRoutingWindow.h"
#include "tests/support/PrivateJackServerTest.h"
#include "tests/support/SkippedCycles.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <unistd.h>

namespace {

// Runs `action` with this process's stdout and stderr going to a file; answers what was written.
QByteArray consoleOutputOf(const std::function<void()>& action)
{
    // If the file cannot be opened, the action never runs and the text returned is not empty, so a
    // caller that expects silence fails instead of passing.
    QTemporaryFile file;
    if (!file.open())
        return "cannot capture the console";
    // Text already buffered would otherwise be flushed into the file later and be taken for output
    // of the action.
    std::fflush(stdout);
    std::fflush(stderr);
    // Copies of the two descriptors keep the real console reachable while 1 and 2 point at the
    // file.
    const int savedOut = dup(1);
    const int savedErr = dup(2);
    dup2(file.handle(), 1);
    dup2(file.handle(), 2);
    action();
    // These flushes must come before the descriptors are put back: text still buffered would go to
    // the real console and be missing from the answer.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    // The duplicated descriptors share one file offset, which the writes have moved to the end, so
    // reading starts with a rewind.
    file.seek(0);
    return file.readAll();
}

TEST(SystemMidiDevices, WithoutAServerListsNothingQuietlyAndStartsNone)
{
    // The process id in the name keeps test runs that overlap from naming the same server.
    const QByteArray serverName = "monitor-test-absent-" + QByteArray::number(QCoreApplication::applicationPid());
    const QByteArray previous = qgetenv("JACK_DEFAULT_SERVER");
    qputenv("JACK_DEFAULT_SERVER", serverName);
    // Each starting value is one the checks below reject, so a value that is never assigned cannot
    // pass.
    quint32 inputs = 1, outputs = 1;
    mm::MMRESULT opened = mm::MMSYSERR_NOERROR;
    // The devices are built and destroyed inside the captured action, so output from setting up or
    // tearing down the backends counts too.
    const QByteArray console = consoleOutputOf([&] {
        SystemMidiDevices devices(systemMidiBackends());
        inputs = devices.inGetNumDevs();
        outputs = devices.outGetNumDevs();
        mm::HMIDIIN handle{};
        opened = devices.inOpen(&handle, 0, nullptr);
    });
    qputenv("JACK_DEFAULT_SERVER", previous);

    EXPECT_EQ(inputs, 0u);
    EXPECT_EQ(outputs, 0u);
    EXPECT_NE(opened, mm::MMSYSERR_NOERROR);
    EXPECT_EQ(console, QByteArray());
    // A separate process looks for the server. JACK_NO_START_SERVER keeps jack_lsp from launching
    // one itself, so exit code 0 would mean that one was already running under this name.
    QProcess lsp;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("JACK_DEFAULT_SERVER", serverName);
    env.insert("JACK_NO_START_SERVER", "1");
    lsp.setProcessEnvironment(env);
    lsp.start("jack_lsp", {});
    lsp.waitForFinished();
    EXPECT_NE(lsp.exitCode(), 0) << "a JACK server was started";
}

class JackEndToEnd : public PrivateJackServerTest {
protected:
    // The devices come first because the unit is constructed on a reference to them.
    void setUpOnServer() override
    {
        devices = std::make_unique<SystemMidiDevices>(systemMidiBackends());
        SetMainForm(&window);
        unit = std::make_unique<MidiUnit>(*devices);
    }

    void TearDown() override
    {
        // The unit goes first, while its devices and the main form still exist. Events already
        // posted are then delivered before the window stops being the main form, and the devices
        // go last.
        unit.reset();
        QCoreApplication::processEvents();
        SetMainForm(nullptr);
        devices.reset();
    }

    std::unique_ptr<SystemMidiDevices> devices;
    MidiRoutingWindow window;
    std::unique_ptr<MidiUnit> unit;
};

TEST_F(JackEndToEnd, NotesFromASequencerReachOnShortMessage)
{
    // The sequencer repeats a loop of 24000 frames, with note 60 at frame 0 and note 63 at frame
    // 12000, so notes missed before the input opens come round again.
    server->startClient("jack_midiseq", {"seq", "24000", "0", "60", "8000", "12000", "63", "8000"});
    ASSERT_TRUE(server->waitForPort("seq:out"));
    // A missing name gives -1, which the assertion stops before it can be used as a port index.
    const int index = int(inputNames(*devices).indexOf("seq:out"));
    ASSERT_GE(index, 0) << inputNames(*devices).join(", ").toStdString();

    QList<std::array<int, 3>> notes;
    MIDI->OnShortMessage = [&](QObject*, quint8 status, quint8 data1, quint8 data2) {
        notes.append({status, data1, data2});
    };
    MIDI->InPortIndex = index;
    ASSERT_TRUE(MIDI->OpenIn());
    EXPECT_TRUE(server->ports().contains("DA ZIDA Vevuzav:input"));
    EXPECT_TRUE(waitFor([&] {
        return notes.contains(std::array<int, 3>{0x90, 60, 64}) && notes.contains(std::array<int, 3>{0x90, 63, 64});
    })) << notes.size() << " messages";
    EXPECT_EQ(window.received.front(), MM_MIM_OPEN);
}

TEST_F(JackEndToEnd, SentMessagesReachAMidiDump)
{
    QProcess* dump = server->startClient("jack_midi_dump", {"dump"});
    ASSERT_TRUE(server->waitForPort("dump:input"));
    const int index = int(outputNames(*devices).indexOf("dump:input"));
    ASSERT_GE(index, 0) << outputNames(*devices).join(", ").toStdString();

    JackXrunCounter xruns("dump-xruns");
    ASSERT_TRUE(xruns.ready());

    MIDI->OutPortIndex = index;
    ASSERT_TRUE(MIDI->OpenOut());
    // Declared outside the wait because readAll() hands over only new bytes: a line split between
    // two polls is still found in the joined text.
    QByteArray printed;
    // Sending and waiting sit in one attempt, so running it again sends both messages afresh.
    EXPECT_TRUE(succeedsUnlessSkipped([&] { return xruns.count(); }, [&] {
        MIDI->SendShortMsg(0x92, 0x3C, 0x64);
        MIDI->SendShortMsg(0xC3, 0x05, 0x00);
        return waitFor([&] {
            printed += dump->readAll();
            return printed.contains(": 92 3c 64") && printed.contains("c3 05");
        });
    })) << printed.toStdString();
    EXPECT_TRUE(printed.contains(": 92 3c 64")) << printed.toStdString();
    // A program change is two bytes: nothing follows 05 on its line.
    EXPECT_TRUE(printed.contains(": c3 05\n")) << printed.toStdString();
}

TEST_F(JackEndToEnd, SystemExclusiveArrivesWholeInSysexData)
{
    JackEventPlayer source("sysex-source");
    ASSERT_TRUE(source.ready());
    const int index = int(inputNames(*devices).indexOf(source.portName()));
    ASSERT_GE(index, 0);
    MIDI->InPortIndex = index;
    ASSERT_TRUE(MIDI->OpenIn());

    // The remainder keeps the filler below 0x80, since a higher byte would be a MIDI status: index
    // 127 holds 127 and index 128 holds 0 again. Only the two ends are then overwritten with the
    // sysex markers.
    std::vector<unsigned char> message(600);
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<unsigned char>(i % 128);
    message.front() = 0xF0;
    message.back() = 0xF7;
    EXPECT_TRUE(succeedsUnlessSkipped([] { return MIDI->losses().xruns; }, [&] {
        source.play({{message}});
        return waitFor([&] { return MIDI->SysexLength == 600; });
    })) << MIDI->SysexLength;
    EXPECT_EQ(MIDI->SysexData, TSysexArray(message.begin(), message.end()));
}

TEST_F(JackEndToEnd, DeviceListsShowThePortsOfTheServer)
{
    server->startClient("jack_midiseq", {"a-rather-long-sequencer-client-name", "24000", "0", "60", "8000"});
    server->startClient("jack_midi_dump", {"dump"});
    ASSERT_TRUE(server->waitForPort("dump:input"));
    ASSERT_TRUE(server->waitForPort("a-rather-long-sequencer-client-name:out"));
    const QStringList inputs = inputNames(*devices);
    const QStringList outputs = outputNames(*devices);
    // The full name has 39 characters and is cut to 32: the first 10, an ellipsis and the last 21,
    // so the port after the colon stays visible.
    EXPECT_TRUE(inputs.contains("a-rather-l…encer-client-name:out")) << inputs.join(", ").toStdString();
    EXPECT_TRUE(outputs.contains("dump:input")) << outputs.join(", ").toStdString();
    for (const QString& name : inputs + outputs)
        EXPECT_LE(name.size(), 32);
}

// A device unplugged since Setup: the stored output index is one past the other programs' input
// ports, where the monitor's own input would stand once it is open.
TEST_F(JackEndToEnd, AStoredIndexPastTheEndFailsAndNeverConnectsTheMonitorToItself)
{
    JackEventPlayer source("stale-index-source");
    ASSERT_TRUE(source.ready());
    server->startClient("jack_midi_dump", {"dump"});
    ASSERT_TRUE(server->waitForPort("dump:input"));
    const int in = int(inputNames(*devices).indexOf(source.portName()));
    ASSERT_GE(in, 0);
    const QStringList outputsBefore = outputNames(*devices);
    ErrorBoxRecorder boxes;
    int listed = 0;
    // Every message received is sent on, so an output wired to the monitor's own input would feed
    // itself and drive the count past the notes played.
    MIDI->OnShortMessage = [&](QObject*, quint8 status, quint8 data1, quint8 data2) {
        ++listed;
        MIDI->SendShortMsg(status, data1, data2);
    };
    MIDI->InPortIndex = in;
    // Valid indices run from 0 to size - 1, so the size itself is the first one past the end.
    MIDI->OutPortIndex = int(outputsBefore.size());
    // The input must be open before the output is tried, as only then does the monitor have a port
    // of its own that the stale index could hit.
    ASSERT_TRUE(MIDI->OpenIn());
    EXPECT_FALSE(MIDI->OpenOut());
    EXPECT_EQ(boxes.texts(), QStringList{"MIDI Out port error!"});
    EXPECT_EQ(outputNames(*devices), outputsBefore) << "the monitor's own input is listed";

    JackPortBank watcher("stale-index-watcher", 0);
    ASSERT_TRUE(watcher.ready());
    // Notes 60, 61 and 62 must bring the count to 1, 2 and 3, hence note - 59.
    for (int note = 60; note < 63; ++note) {
        ASSERT_TRUE(succeedsUnlessSkipped([] { return MIDI->losses().xruns; }, [&] {
            source.play({{{0x90, static_cast<unsigned char>(note), 0x40}}});
            return waitFor([&] { return listed == note - 59; });
        })) << listed;
    }
    // An echo would arrive after the count was first reached, so the test waits before checking it
    // again.
    QTest::qWait(300);
    EXPECT_EQ(listed, 3) << "messages came round again";
    for (const QString& port : server->ports()) {
        if (port.startsWith("DA ZIDA Vevuzav")) {
            EXPECT_EQ(watcher.connectionsOf(port).filter("DA ZIDA Vevuzav"), QStringList{}) << port.toStdString();
        }
    }
}

// Listing through clients that stay: a dialog over 100 ports per direction registers few clients.
TEST_F(JackEndToEnd, OneSetupOverAHundredPortsRegistersAtMostFourClients)
{
    JackPortBank bank("port-bank", 100);
    ASSERT_TRUE(bank.ready());
    // SetupPorts() blocks in a modal dialog, so the timer is set beforehand and fires in the
    // dialog's own event loop to dismiss it. The wait afterwards leaves time for late
    // registrations to be counted.
    const auto setup = [] {
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        MIDI->SetupPorts();
        QTest::qWait(300);
    };
    setup();
    // The listing below and the second Setup both come after this count is taken, so a client
    // registered by either one breaks the final comparison.
    const int first = bank.registrations();
    EXPECT_LE(first, 4);
    EXPECT_GE(inputNames(*devices).size(), 100);
    setup();
    EXPECT_EQ(bank.registrations(), first) << "a second Setup registered clients again";
}

} // namespace
