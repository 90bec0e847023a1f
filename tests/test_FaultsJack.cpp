// The monitor window over JACK when the outside fails: the server killed while monitoring runs and
// then started again under the same name, and the input's source quitting while it plays.
#include "midi/DI_ZAVI_Vurezed.h"
#include "monitor/EventList.h"
#include "monitor/Main.h"
#include "widgets/BitBtn.h"
#include "devices/SystemBackends.h"
#include "devices/SystemMidiDevices.h"
#include "settings/RegUtils.h"
#include "tests/support/ErrorBoxRecorder.h"
#include "tests/support/JackServer.h"
#include "tests/support/TempSettings.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

const QStringList SequencerArguments = {"24000", "0", "60", "8000", "12000", "63", "8000"};

bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 10000);
}

class MonitorOverFailingJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!JackServer::installed())
            GTEST_SKIP() << "jackd is not installed";
        server = std::make_unique<JackServer>();
        ASSERT_TRUE(server->running());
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
        server.reset();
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
        const auto in = position(lister.inGetNumDevs(), [&](quint32 i) { return lister.inGetDevName(i); }, "fault_source");
        const auto out = position(lister.outGetNumDevs(), [&](quint32 i) { return lister.outGetDevName(i); }, "fault_sink");
        return in && out && WriteIntegerSetting(MidiInPortValueName, *in) && WriteIntegerSetting(MidiOutPortValueName, *out);
    }

    template <class NameFn>
    static std::optional<int> position(quint32 count, NameFn name, const QString& part)
    {
        for (quint32 i = 0; i < count; ++i)
            if (name(i).contains(part))
                return int(i);
        return std::nullopt;
    }

    QStringList inputNames() const
    {
        QStringList names;
        const quint32 count = devices->inGetNumDevs();
        for (quint32 i = 0; i < count; ++i)
            names.append(devices->inGetDevName(i));
        return names;
    }

    bool running() const { return form->btnRun->text() != "Run"; }

    bool rowsArrive()
    {
        const qsizetype before = form->EventsList->RowCount();
        return waitFor([&] { return form->EventsList->RowCount() >= before + 2; });
    }

    TempSettings settings;
    ErrorBoxRecorder boxes;
    std::unique_ptr<JackServer> server;
    QProcess* source = nullptr;
    std::unique_ptr<SystemMidiDevices> devices;
    std::unique_ptr<MidiUnit> unit;
    std::unique_ptr<TForm1> form;
};

TEST_F(MonitorOverFailingJack, ServerKilledWhileRunningThenBackUnderItsName)
{
    form->btnRun->click();
    ASSERT_TRUE(rowsArrive());

    server->kill();
    QTest::qWait(300);
    const qsizetype listed = form->EventsList->RowCount();
    form->btnRun->click();
    EXPECT_FALSE(running());
    EXPECT_FALSE(MIDI->InOpen);
    EXPECT_FALSE(MIDI->OutOpen);
    EXPECT_EQ(form->EventsList->RowCount(), listed) << "the rows already listed stay";
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(", ").toStdString();

    // With no server the ports are gone: Run reports both and monitoring can be stopped again.
    EXPECT_FALSE(inputNames().contains("fault_source:out"));
    form->btnRun->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"MIDI In Port error!", "MIDI Out port error!"}));
    form->btnRun->click();
    EXPECT_FALSE(running());
    boxes.clear();

    ASSERT_TRUE(server->restart());
    startPeers();
    ASSERT_TRUE(peersReady());
    // The first lists after a restart can still come up empty while this process lets go of the
    // dead server's state; asking again, as a user pressing Setup would, finds the new ports.
    EXPECT_TRUE(waitFor([&] { return inputNames().contains("fault_source:out"); })) << "the list comes from the new server";
    ASSERT_TRUE(waitFor([&] { return storePortsOfPeers(); }));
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

TEST_F(MonitorOverFailingJack, SourceQuittingWhileRunningLeavesTheMonitorWorking)
{
    form->btnRun->click();
    ASSERT_TRUE(rowsArrive());

    source->kill();
    source->waitForFinished();
    ASSERT_TRUE(waitFor([&] { return !server->ports().contains("fault_source:out"); }));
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
