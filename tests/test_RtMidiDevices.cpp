// The system MIDI driver end to end: a private JACK server, its example clients as peers, TMIDI on top.
#include "midi/DI_ZAVI_Vurezed.h"
#include "widgets/MainForm.h"
#include "devices/SystemBackends.h"
#include "devices/SystemMidiDevices.h"
#include "midi/ShortMessage.h"
#include "tests/support/JackServer.h"
#include "tests/support/MidiRoutingWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <iostream>
#include <unistd.h>

namespace {

// Tests the MIDI driver at three levels: the length of packed short messages, behaviour when no
// server exists, and traffic through a running JACK server. In the server tests a peer client
// sends or prints messages, the test looks up the peer's port by name to get a device index, and
// the MIDI object opens that device. Results arrive asynchronously, so the tests poll with
// waitFor, which also runs the Qt event loop. The length cases show that only the lowest byte
// counts, as 0xFF0090 gives 3, and that 0 stands for statuses without a short message length.
TEST(ShortMessageLength, FollowsTheStatusByte)
{
    const std::pair<quint32, int> cases[] = {
        {0x00, 0}, {0x7F, 0}, {0x80, 3}, {0x9F, 3}, {0xAF, 3}, {0xB0, 3}, {0xBF, 3},
        {0xC0, 2}, {0xCF, 2}, {0xD0, 2}, {0xDF, 2}, {0xE0, 3}, {0xEF, 3},
        {0xF0, 0}, {0xF1, 2}, {0xF2, 3}, {0xF3, 2}, {0xF4, 0}, {0xF5, 0}, {0xF6, 1}, {0xF7, 0},
        {0xF8, 1}, {0xFA, 1}, {0xFE, 1}, {0xFF, 1}, {0xFF0090, 3}, {0x12345680, 3},
    };
    for (const auto& [packed, length] : cases)
        EXPECT_EQ(ShortMessageLength(packed), length) << std::hex << packed;
}

// Runs pending Qt events between checks, so work queued to this thread can happen while it waits.
// The condition is tested before the deadline, hence at least once even with a timeout of 0. It
// may be called many times, which the dump test uses to gather output.
bool waitFor(const std::function<bool()>& done, int milliseconds = 5000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

// Runs `action` with this process's stdout and stderr going to a file; answers what was written.
QByteArray consoleOutputOf(const std::function<void()>& action)
{
    QTemporaryFile file;
    // The action does not run in this case; the returned text makes a caller that expects silence
    // fail.
    if (!file.open())
        return "cannot capture the console";
    // Text still buffered from before would otherwise land in the file and be taken for output of
    // the action.
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = dup(1);
    const int savedErr = dup(2);
    // Redirecting the descriptors, not the stream objects, also catches what C libraries write
    // directly.
    dup2(file.handle(), 1);
    dup2(file.handle(), 2);
    action();
    // Flushed while the file is still in place; later the buffered text would go to the real
    // console and be missed.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    // The duplicated descriptors share one file offset, which now stands after the written text.
    file.seek(0);
    return file.readAll();
}

TEST(SystemMidiDevices, WithoutAServerListsNothingQuietlyAndStartsNone)
{
    // The process id keeps the name apart from servers of other test runs.
    const QByteArray serverName = "monitor-test-absent-" + QByteArray::number(QCoreApplication::applicationPid());
    const QByteArray previous = qgetenv("JACK_DEFAULT_SERVER");
    qputenv("JACK_DEFAULT_SERVER", serverName);
    // These start with values that the checks below reject, so a pass proves that the calls really
    // set them.
    quint32 inputs = 1, outputs = 1;
    mm::MMRESULT opened = mm::MMSYSERR_NOERROR;
    const QByteArray console = consoleOutputOf([&] {
        // Created and destroyed inside the captured action, so output from construction and
        // destruction counts as well.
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
    QProcess lsp;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("JACK_DEFAULT_SERVER", serverName);
    // Keeps the probe from starting the very server it looks for. A nonzero exit code then means
    // that jack_lsp found none under this name.
    env.insert("JACK_NO_START_SERVER", "1");
    lsp.setProcessEnvironment(env);
    lsp.start("jack_lsp", {});
    lsp.waitForFinished();
    EXPECT_NE(lsp.exitCode(), 0) << "a JACK server was started";
}

// A JACK client of the test's own that plays one message when asked (system exclusive too).
class MessageSource {
public:
    // The port is registered before activation because process uses m_port on JACK's own thread as
    // soon as the client is active. JackNoStartServer makes the open fail when no server runs;
    // ready() then answers false, and portName must not be called.
    MessageSource()
    {
        m_client = jack_client_open("sysex-source", JackNoStartServer, nullptr);
        if (!m_client)
            return;
        m_port = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(m_client, &MessageSource::process, this);
        jack_activate(m_client);
    }
    // Closing the client ends the callbacks, which hold a pointer to this object, before the
    // members go away.
    ~MessageSource()
    {
        if (m_client)
            jack_client_close(m_client);
    }
    MessageSource(const MessageSource&) = delete;
    MessageSource& operator=(const MessageSource&) = delete;

    bool ready() const { return m_client && m_port; }
    QString portName() const { return QString::fromUtf8(jack_port_name(m_port)); }

    // The message is stored before the flag is released, so the acquiring exchange in process sees
    // it complete. A further call has to wait until the earlier message is written out, since
    // process reads m_message without a lock.
    void play(std::vector<unsigned char> message)
    {
        m_message = std::move(message);
        m_due.store(true, std::memory_order_release);
    }

private:
    static int process(jack_nframes_t frames, void* self)
    {
        auto* source = static_cast<MessageSource*>(self);
        void* buffer = jack_port_get_buffer(source->m_port, frames);
        // JACK requires an output MIDI buffer to be cleared in every cycle before events are
        // written; otherwise old events could be sent again.
        jack_midi_clear_buffer(buffer);
        // The exchange also resets the flag, so one call of play gives one event.
        if (source->m_due.exchange(false, std::memory_order_acquire))
            jack_midi_event_write(buffer, 0, source->m_message.data(), source->m_message.size());
        return 0;
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    std::vector<unsigned char> m_message;
    std::atomic<bool> m_due{false};
};

// Answers -1 for a missing name. The name lists are filled in device order, so a position found
// here serves as the port index.
int indexOf(const QStringList& names, const QString& name)
{
    return int(names.indexOf(name));
}

class JackEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!JackServer::installed())
            GTEST_SKIP() << "jackd is not installed";
        // The server must answer before the backends are created and the unit is built on the
        // devices.
        server = std::make_unique<JackServer>();
        ASSERT_TRUE(server->running()) << "the private JACK server did not answer";
        devices = std::make_unique<SystemMidiDevices>(systemMidiBackends());
        SetMainForm(&window);
        unit = std::make_unique<MidiUnit>(*devices);
    }

    void TearDown() override
    {
        // Takes things down in reverse order: the unit was built on *devices, so it goes first,
        // and events still queued run while the window is set. This also runs after a skipped
        // SetUp, when the pointers are still null.
        unit.reset();
        QCoreApplication::processEvents();
        SetMainForm(nullptr);
        devices.reset();
        server.reset();
    }

    QStringList inputNames()
    {
        QStringList names;
        const quint32 count = devices->inGetNumDevs();
        for (quint32 i = 0; i < count; ++i)
            names.append(devices->inGetDevName(i));
        return names;
    }

    QStringList outputNames()
    {
        QStringList names;
        const quint32 count = devices->outGetNumDevs();
        for (quint32 i = 0; i < count; ++i)
            names.append(devices->outGetDevName(i));
        return names;
    }

    std::unique_ptr<JackServer> server;
    std::unique_ptr<SystemMidiDevices> devices;
    MidiRoutingWindow window;
    std::unique_ptr<MidiUnit> unit;
};

TEST_F(JackEndToEnd, NotesFromASequencerReachOnShortMessage)
{
    // The sequencer loops over 24000 frames with note 60 at frame 0 and note 63 at frame 12000,
    // each 8000 frames long. Since it repeats, it does not matter when the input is opened.
    server->startClient("jack_midiseq", {"seq", "24000", "0", "60", "8000", "12000", "63", "8000"});
    ASSERT_TRUE(server->waitForPort("seq:out"));
    const int index = indexOf(inputNames(), "seq:out");
    ASSERT_GE(index, 0) << inputNames().join(", ").toStdString();

    QList<std::array<int, 3>> notes;
    // Set before the input opens so that no early message is missed.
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
    const int index = indexOf(outputNames(), "dump:input");
    ASSERT_GE(index, 0) << outputNames().join(", ").toStdString();

    MIDI->OutPortIndex = index;
    ASSERT_TRUE(MIDI->OpenOut());
    MIDI->SendShortMsg(0x92, 0x3C, 0x64);
    MIDI->SendShortMsg(0xC3, 0x05, 0x00);
    QByteArray printed;
    EXPECT_TRUE(waitFor([&] {
        // Output arrives in pieces, so it is collected across calls. The program change is sent
        // last; once it is printed, the note's line should be there too.
        printed += dump->readAll();
        return printed.contains("c3 05");
    })) << printed.toStdString();
    EXPECT_TRUE(printed.contains(": 92 3c 64")) << printed.toStdString();
    // A program change is two bytes: nothing follows 05 on its line.
    EXPECT_TRUE(printed.contains(": c3 05\n")) << printed.toStdString();
}

TEST_F(JackEndToEnd, SystemExclusiveArrivesWholeInSysexData)
{
    MessageSource source;
    // The source is local to the test body and thus closes before TearDown stops the server.
    ASSERT_TRUE(source.ready());
    const int index = indexOf(inputNames(), source.portName());
    ASSERT_GE(index, 0);
    MIDI->InPortIndex = index;
    ASSERT_TRUE(MIDI->OpenIn());

    std::vector<unsigned char> message(600);
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<unsigned char>(i % 128);
    message.front() = 0xF0;
    message.back() = 0xF7;
    // Played only after the input is open, because the message is sent just once.
    source.play(message);
    EXPECT_TRUE(waitFor([&] { return MIDI->SysexLength == 600; })) << MIDI->SysexLength;
    EXPECT_EQ(MIDI->SysexData, TSysexArray(message.begin(), message.end()));
}

TEST_F(JackEndToEnd, DeviceListsShowThePortsOfTheServer)
{
    server->startClient("jack_midiseq", {"a-rather-long-sequencer-client-name", "24000", "0", "60", "8000"});
    server->startClient("jack_midi_dump", {"dump"});
    ASSERT_TRUE(server->waitForPort("dump:input"));
    ASSERT_TRUE(server->waitForPort("a-rather-long-sequencer-client-name:out"));
    // The client name alone has 35 characters. The device list cuts the text to 32, which drops
    // "ame:out", while the server still knows the port by its full name.
    EXPECT_TRUE(inputNames().contains("a-rather-long-sequencer-client-n")) << inputNames().join(", ").toStdString();
    EXPECT_TRUE(outputNames().contains("dump:input")) << outputNames().join(", ").toStdString();
    for (const QString& name : inputNames() + outputNames())
        EXPECT_LE(name.size(), 32);
}

} // namespace
