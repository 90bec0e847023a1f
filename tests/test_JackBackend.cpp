// SPDX-License-Identifier: GPL-3.0-or-later
// The JACK driver on libjack with the input hand-off, against a private server: event sequences
// in, rows, store bytes and thru out; own ports never listed; no server; the server stopping; the
// server's skipped periods counted; and no allocation on JACK's realtime thread.
#include "devices/JackBackend.h"
#include "devices/MidiInputHub.h"
#include "devices/MidiNotifyEvent.h"
#include "devices/ThruRule.h"
#include "tests/support/JackPeers.h"
#include "tests/support/PrivateJackServerTest.h"
#include "tests/support/SkippedCycles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <jack/jack.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>

using namespace mm;

// Allocations on one thread, counted while armed: the monitor's process thread during a burst.
namespace {
std::atomic<bool> countingArmed{false};
std::atomic<pthread_t> countedThread{};
std::atomic<int> allocationsCounted{0};

void noteAllocation()
{
    if (countingArmed.load(std::memory_order_relaxed) && pthread_equal(pthread_self(), countedThread.load()))
        allocationsCounted.fetch_add(1);
}
}

void* operator new(std::size_t size)
{
    noteAllocation();
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace {

using Rows = std::vector<quint32>;

// Thru on, and a filter that drops nothing.
std::atomic<quint32> ThruOnWord{ThruRule::ThruOnBit};
const ThruRule EchoEverything{&ThruOnWord, [](quint32, quint8) { return true; }};

// Stands in for the window and TMIDI: takes the notifications, keeps 64 buffers queued, has
// the driver echo every message to the output as thru does.
class Monitor : public QObject {
public:
    explicit Monitor(MidiInputHub& hub) : m_hub(hub) {}

    void open(HMIDIIN handle, MidiOutputPort* thru)
    {
        m_handle = handle;
        for (size_t i = 0; i < m_headers.size(); ++i) {
            m_headers[i] = MIDIHDR{};
            m_headers[i].lpData = m_areas[i].data();
            m_headers[i].dwBufferLength = 256;
            m_hub.prepareHeader(handle, &m_headers[i], sizeof(MIDIHDR));
            m_hub.addBuffer(handle, &m_headers[i], sizeof(MIDIHDR));
        }
        m_hub.setThru(handle, &EchoEverything, thru);
        m_hub.start(handle);
    }

    void close()
    {
        m_hub.reset(m_handle);
        m_hub.close(m_handle);
        m_handle = HMIDIIN{};
    }

    bool event(QEvent* e) override
    {
        if (e->type() != MidiNotifyEvent::eventType())
            return QObject::event(e);
        const auto* notification = static_cast<MidiNotifyEvent*>(e);
        if (notification->wParam() != quintptr(m_handle))
            return true;
        if (notification->message() == MM_MIM_DATA) {
            rows.push_back(quint32(notification->lParam()));
        } else if (notification->message() == MM_MIM_LONGDATA) {
            auto* header = reinterpret_cast<MIDIHDR*>(notification->lParam());
            store.insert(store.end(), header->lpData, header->lpData + header->dwBytesRecorded);
            if (header->dwBytesRecorded > 0)
                m_hub.addBuffer(m_handle, header, sizeof(MIDIHDR));
        } else if (notification->message() == InputLostMessage) {
            ++lostNotifications;
        }
        return true;
    }

    Rows rows;
    std::vector<char> store;
    int lostNotifications = 0;

private:
    MidiInputHub& m_hub;
    HMIDIIN m_handle{};
    std::array<MIDIHDR, 64> m_headers{};
    std::array<std::array<char, 256>, 64> m_areas{};
};

// Hands the hub's sink the events and notes the thread it runs on for the allocation count.
class ThreadNotingSink : public MidiInputSink {
public:
    explicit ThreadNotingSink(MidiInputSink& next) : m_next(next) {}
    void receive(const unsigned char* bytes, size_t size, quint64 arrivalUs) override
    {
        countedThread.store(pthread_self());
        m_next.receive(bytes, size, arrivalUs);
    }
    void lost(InputLoss why) override { m_next.lost(why); }

private:
    MidiInputSink& m_next;
};

// A client of the server's graph that overruns one period when asked, as a busy plug-in would,
// and hears of the xruns as every client does.
class LatePeer {
public:
    LatePeer()
    {
        m_client = jack_client_open("late_peer", JackNoStartServer, nullptr);
        if (!m_client)
            return;
        jack_set_process_callback(m_client, &LatePeer::process, this);
        jack_set_xrun_callback(m_client, &LatePeer::xrun, this);
        m_ready = jack_activate(m_client) == 0;
    }
    ~LatePeer()
    {
        if (m_client)
            jack_client_close(m_client);
    }
    bool ready() const { return m_ready; }
    void overrun() { m_overrun = true; }
    int xruns() const { return m_xruns; }

private:
    static int process(jack_nframes_t frames, void* self)
    {
        auto* peer = static_cast<LatePeer*>(self);
        if (peer->m_overrun.exchange(false)) {
            const auto period = std::chrono::microseconds(1'000'000ULL * frames / jack_get_sample_rate(peer->m_client));
            std::this_thread::sleep_for(3 * period);
        }
        return 0;
    }
    static int xrun(void* self)
    {
        ++static_cast<LatePeer*>(self)->m_xruns;
        return 0;
    }

    jack_client_t* m_client = nullptr;
    bool m_ready = false;
    std::atomic<bool> m_overrun{false};
    std::atomic<int> m_xruns{0};
};

std::optional<MidiPortInfo> find(const std::vector<MidiPortInfo>& ports, const QString& name)
{
    for (const MidiPortInfo& port : ports)
        if (port.name == name)
            return port;
    return std::nullopt;
}

quint32 packed(std::initializer_list<unsigned char> bytes)
{
    quint32 value = quint32(bytes.size()) << 24;
    int shift = 0;
    for (const unsigned char byte : bytes) {
        value |= quint32(byte) << shift;
        shift += 8;
    }
    return value;
}

MidiEvent bytesOf(quint32 row)
{
    MidiEvent bytes;
    for (quint32 i = 0; i < (row >> 24); ++i)
        bytes.push_back(static_cast<unsigned char>(row >> (8 * i)));
    return bytes;
}

// Cycles of notes 0, 1, ... whose velocity tells a cycle from its neighbours.
std::vector<std::vector<MidiEvent>> noteCycles(size_t cycles, unsigned char notesPerCycle)
{
    std::vector<std::vector<MidiEvent>> played(cycles);
    for (size_t c = 0; c < cycles; ++c)
        for (unsigned char note = 0; note < notesPerCycle; ++note)
            played[c].push_back({0x90, note, static_cast<unsigned char>(c % 127 + 1)});
    return played;
}

// The rows each cycle of short messages gives.
std::vector<Rows> rowsOf(const std::vector<std::vector<MidiEvent>>& cycles)
{
    std::vector<Rows> rows;
    for (const auto& cycle : cycles) {
        rows.emplace_back();
        for (const MidiEvent& event : cycle) {
            quint32 row = quint32(event.size()) << 24;
            for (size_t i = 0; i < event.size(); ++i)
                row |= quint32(event[i]) << (8 * i);
            rows.back().push_back(row);
        }
    }
    return rows;
}

class JackDriver : public PrivateJackServerTest {
protected:
    void setUpOnServer() override
    {
        player = std::make_unique<JackEventPlayer>("player");
        recorder = std::make_unique<JackEventRecorder>("recorder");
        ASSERT_TRUE(player->ready() && recorder->ready());
        backend = std::make_unique<JackBackend>();
    }

    void TearDown() override
    {
        if (monitor && handle != HMIDIIN{})
            closePorts();
        backend.reset();
        player.reset();
        recorder.reset();
    }

    // Waits, without running the event loop, until the player is through and the recorder holds
    // its cycles' echoes, whole, in order, one missing at most for each period the server skipped
    // since `xrunsBefore`; answers the cycles echoed, or none if that never came to be.
    std::optional<std::vector<size_t>> echoedCycles(const std::vector<std::vector<MidiEvent>>& cycles, quint64 xrunsBefore)
    {
        const QDeadlineTimer bound(20000);
        while (!bound.hasExpired()) {
            const quint64 skipped = backend->xrunCount() - xrunsBefore;
            if (const auto echoed = wholeCyclesIn(cycles, recorder->events());
                player->done() && echoed && cycles.size() - echoed->size() <= skipped)
                return echoed;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    // With `noteThread`, the input's thread is noted for the allocation count.
    void openPorts(bool noteThread = false)
    {
        const auto source = find(backend->inputPorts(), player->portName());
        const auto sink = find(backend->outputPorts(), recorder->portName());
        ASSERT_TRUE(source && sink);
        handle = hub.open(monitor.get());
        output = backend->openOutput(*sink);
        noting = std::make_unique<ThreadNotingSink>(hub.sink(handle));
        input = backend->openInput(*source, noteThread ? *noting : hub.sink(handle));
        ASSERT_TRUE(input && output);
        monitor->open(handle, output.get());
    }

    void closePorts()
    {
        input.reset();
        output.reset();
        monitor->close();
        handle = HMIDIIN{};
    }

    std::unique_ptr<JackEventPlayer> player;
    std::unique_ptr<JackEventRecorder> recorder;
    MidiInputHub hub;
    std::unique_ptr<Monitor> monitor = std::make_unique<Monitor>(hub);
    std::unique_ptr<JackBackend> backend;
    HMIDIIN handle{};
    std::unique_ptr<ThreadNotingSink> noting;
    std::unique_ptr<MidiInputPort> input;
    std::unique_ptr<MidiOutputPort> output;
};

struct Case {
    const char* name;
    std::vector<std::vector<MidiEvent>> cycles;
    Rows rows;
    std::vector<unsigned char> store;
};

std::vector<Case> cases()
{
    std::vector<Case> table = {
        {"one note", {{{0x92, 0x3C, 0x64}}}, {packed({0x92, 0x3C, 0x64})}, {}},
        {"two messages in one event",
         {{{0x90, 0x3C, 0x64, 0xC5, 0x10}}},
         {packed({0x90, 0x3C, 0x64}), packed({0xC5, 0x10})},
         {}},
        {"real-time bytes inside a sysex",
         {{{0xF0, 0x01, 0xF8, 0x02, 0xFE, 0xF7}}},
         {packed({0xF8}), packed({0xFE})},
         {0xF0, 0x01, 0x02, 0xF7}},
        {"clock and notes between sysex chunks",
         {{{0xF0, 0x01, 0x02}}, {{0xF8}}, {{0x03, 0x04}}, {{0xF8}, {0x05, 0xF7}}, {{0x90, 0x3C, 0x64}}},
         {packed({0xF8}), packed({0xF8}), packed({0x90, 0x3C, 0x64})},
         {0xF0, 0x01, 0x02, 0x03, 0x04, 0x05, 0xF7}},
        {"an unterminated sysex, then notes",
         {{{0xF0, 0x01, 0x02, 0x03}}, {{0x90, 0x3C, 0x64}}, {{0x91, 0x3D, 0x65}, {0x05}}},
         {packed({0x90, 0x3C, 0x64}), packed({0x91, 0x3D, 0x65}), packed({0x05})},
         {0xF0, 0x01, 0x02, 0x03}},
        {"an empty event and a data byte without status",
         {{{}, {0x3C, 0x40}, {0xF8}}},
         {packed({0x3C, 0x40}), packed({0xF8})},
         {}},
        {"events that are one message each, top-bit data bytes and all",
         {{{0xB2, 0x80, 0x05}, {0x90, 0xFF, 0x80}, {0xC0, 0xF8}}},
         {packed({0xB2, 0x80, 0x05}), packed({0x90, 0xFF, 0x80}), packed({0xC0, 0xF8})},
         {}},
        {"fragments keep the bytes they came with",
         {{{0xB2}, {0x90, 0x3C}, {0xB2, 0x80}}},
         {packed({0xB2}), packed({0x90, 0x3C}), packed({0xB2}), packed({0x80})},
         {}},
        {"a real-time byte alone leaves a sysex open, a whole message ends it",
         {{{0xF0, 0x01}}, {{0xFF}}, {{0x02}}, {{0xB0, 0x80, 0x00}}, {{0x03}}},
         {packed({0xFF}), packed({0xB0, 0x80, 0x00}), packed({0x03})},
         {0xF0, 0x01, 0x02}},
    };
    // A long sysex in 1 KB events, 16 a cycle, then many notes in order.
    Case big{"a 64 KB sysex in 1 KB events, then 2,000 notes", {}, {}, {}};
    for (int chunk = 0; chunk < 64; ++chunk) {
        MidiEvent event(1024);
        for (size_t i = 0; i < event.size(); ++i)
            event[i] = static_cast<unsigned char>((chunk * 1024 + i) % 128);
        if (chunk == 0)
            event.front() = 0xF0;
        if (chunk == 63)
            event.back() = 0xF7;
        if (chunk % 16 == 0)
            big.cycles.emplace_back();
        big.cycles.back().push_back(event);
        big.store.insert(big.store.end(), event.begin(), event.end());
    }
    for (int note = 0; note < 2000; ++note) {
        if (note % 100 == 0)
            big.cycles.emplace_back();
        const auto row = packed({0x90, static_cast<unsigned char>(note % 128), static_cast<unsigned char>(note / 128 + 1)});
        big.cycles.back().push_back(bytesOf(row));
        big.rows.push_back(row);
    }
    table.push_back(big);
    return table;
}

TEST_F(JackDriver, EventSequencesGiveTheirRowsStoreBytesAndThru)
{
    constexpr int Attempts = 5;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        std::vector<MidiEvent> thru;
        for (const quint32 row : c.rows)
            thru.push_back(bytesOf(row));
        const std::vector<char> store(c.store.begin(), c.store.end());
        // A period the server skips (an xrun) loses a cycle's events and changes what the cycles
        // after it mean: such a run tells nothing of the driver, and the case runs again.
        for (int attempt = 1;; ++attempt) {
            monitor->rows.clear();
            monitor->store.clear();
            recorder->clear();
            openPorts();
            const quint64 xrunsBefore = backend->xrunCount();
            player->play(c.cycles);
            const bool arrived = QTest::qWaitFor(
                [&] { return player->done() && monitor->rows.size() >= c.rows.size() && recorder->count() >= c.rows.size()
                          && monitor->store.size() >= c.store.size(); },
                5000);
            QTest::qWait(50);
            closePorts();
            const quint64 skipped = backend->xrunCount() - xrunsBefore;
            const bool same = arrived && monitor->rows == c.rows && monitor->store == store && recorder->events() == thru;
            if (!same && skipped > 0 && attempt < Attempts)
                continue;
            EXPECT_TRUE(arrived) << skipped << " xruns in attempt " << attempt;
            EXPECT_EQ(monitor->rows, c.rows);
            EXPECT_EQ(monitor->store, store);
            EXPECT_EQ(recorder->events(), thru);
            break;
        }
    }
    EXPECT_EQ(hub.losses().input, 0u);
}

// A copy client's timing: each echo reaches the next client in the cycle and at the frame its
// message was played at.
TEST_F(JackDriver, EchoesLeaveAtTheFrameTheirMessagesCameIn)
{
    openPorts();
    constexpr unsigned char NotesPerCycle = 8;
    const auto cycles = noteCycles(20, NotesPerCycle);
    std::vector<unsigned> expected;
    // A period the server skipped may move an echo's cycle for the recorder: such a run is played again.
    EXPECT_TRUE(succeedsUnlessSkipped([&] { return backend->xrunCount(); }, [&] {
        recorder->clear();
        expected.clear();
        const quint64 xrunsBefore = backend->xrunCount();
        player->play(cycles, 7);
        const auto echoed = echoedCycles(cycles, xrunsBefore);
        if (!echoed)
            return false;
        const std::vector<unsigned> played = player->frames();
        for (const size_t c : *echoed)
            expected.insert(expected.end(), played.begin() + std::ptrdiff_t(c * NotesPerCycle),
                            played.begin() + std::ptrdiff_t((c + 1) * NotesPerCycle));
        return recorder->frames() == expected;
    }));
    EXPECT_EQ(recorder->frames(), expected);
}

// The UI thread takes nothing for two seconds, and until the player is through: every echo has
// gone out meanwhile, and every message is handed on once it runs again.
TEST_F(JackDriver, EchoesDoNotWaitForAHangingUiThread)
{
    openPorts();
    const auto cycles = noteCycles(50, 10);
    const quint64 xrunsBefore = backend->xrunCount();
    player->play(cycles);
    const QDeadlineTimer hang(2000);
    const QDeadlineTimer bound(20000);
    while ((!hang.hasExpired() || recorder->count() < 500) && !bound.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto echoed = echoedCycles(cycles, xrunsBefore);
    ASSERT_TRUE(echoed) << recorder->count() << " echoed, " << backend->xrunCount() - xrunsBefore
                        << " xruns: echoes that waited for the UI thread";
    EXPECT_TRUE(monitor->rows.empty());
    // Each cycle echoed is listed: its message passed the monitor.
    const std::vector<Rows> rowCycles = rowsOf(cycles);
    std::optional<std::vector<size_t>> listed;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            listed = wholeCyclesIn(rowCycles, monitor->rows);
            return listed && std::includes(listed->begin(), listed->end(), echoed->begin(), echoed->end());
        },
        5000))
        << monitor->rows.size() << " rows of " << recorder->count() << " echoed";
}

TEST_F(JackDriver, OwnPortsAreNeverListed)
{
    openPorts();
    const QStringList all = server->ports();
    EXPECT_TRUE(all.contains(QStringLiteral("%1:input").arg(JackBackend::ClientName))) << all.join(", ").toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("%1:output").arg(JackBackend::ClientName)));
    for (const auto& port : backend->inputPorts())
        EXPECT_FALSE(port.name.startsWith(JackBackend::ClientName)) << port.name.toStdString();
    for (const auto& port : backend->outputPorts())
        EXPECT_FALSE(port.name.startsWith(JackBackend::ClientName)) << port.name.toStdString();
    closePorts();
    EXPECT_FALSE(server->ports().contains(QStringLiteral("%1:input").arg(JackBackend::ClientName))) << "unregistered at close";
}

TEST_F(JackDriver, ServerStoppingTellsTheInputAndOutputsRefuseThenAFreshServerServes)
{
    openPorts();
    player->play({{{0x90, 0x3C, 0x64}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->rows.size() == 1; }, 5000));

    server->kill();
    EXPECT_TRUE(QTest::qWaitFor([&] { return monitor->lostNotifications == 1; }, 2000));
    const unsigned char note[3] = {0x90, 0x3C, 0x64};
    EXPECT_FALSE(output->send(note, 3));
    closePorts();
    player.reset();
    recorder.reset();
    EXPECT_TRUE(backend->inputPorts().empty());

    ASSERT_TRUE(server->restart());
    player = std::make_unique<JackEventPlayer>("player");
    recorder = std::make_unique<JackEventRecorder>("recorder");
    ASSERT_TRUE(player->ready() && recorder->ready());
    monitor->rows.clear();
    openPorts();
    player->play({{{0x91, 0x3D, 0x65}}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return monitor->rows.size() == 1 && recorder->count() == 1; }, 5000));
    EXPECT_EQ(monitor->lostNotifications, 1);
}

// Whatever passed in a skipped period may be gone unseen: the driver counts the server's xruns
// while an input listens, the monitor's own client late or another.
TEST_F(JackDriver, PeriodsTheServerSkipsWhileAnInputListensAreCounted)
{
    LatePeer peer;
    ASSERT_TRUE(peer.ready());
    ASSERT_TRUE(backend->inputPorts().size() > 0);
    const quint64 before = backend->xrunCount();
    peer.overrun();
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.xruns() > 0; }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(backend->xrunCount(), before) << "no input was open";

    openPorts();
    peer.overrun();
    EXPECT_TRUE(QTest::qWaitFor([&] { return backend->xrunCount() > before; }, 5000));
}

// A frozen server (SIGSTOP) answers nothing: an open gives up and a close goes on within the bound,
// what the server does once it answers again is undone where nobody waits for it any more, and the
// driver serves again.
TEST_F(JackDriver, AFrozenServerHoldsAnOpenOrACloseNoLongerThanTheBound)
{
    constexpr qint64 BoundMs = 2000 + 500;
    const QString ownOutput = QStringLiteral("%1:output").arg(JackBackend::ClientName);
    const auto timed = [](const std::function<void()>& deed) {
        QElapsedTimer clock;
        clock.start();
        deed();
        return clock.elapsed();
    };
    const auto sink = find(backend->outputPorts(), recorder->portName());
    ASSERT_TRUE(sink);

    server->freeze();
    std::unique_ptr<MidiOutputPort> opened;
    EXPECT_LT(timed([&] { opened = backend->openOutput(*sink); }), BoundMs);
    EXPECT_EQ(opened, nullptr);
    server->thaw();
    ASSERT_TRUE(QTest::qWaitFor([&] { return (opened = backend->openOutput(*sink)) != nullptr; }, 5000));
    const QStringList ports = server->ports();
    EXPECT_TRUE(ports.contains(ownOutput) && !ports.contains(ownOutput + " 2"))
        << "the port registered after the open gave up was taken back: " << ports.join(", ").toStdString();
    opened.reset();

    openPorts();
    server->freeze();
    EXPECT_LT(timed([&] { closePorts(); }), BoundMs);
    server->thaw();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server->ports().contains(ownOutput); }, 5000));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !backend->inputPorts().empty(); }, 5000));
    openPorts();
    player->play({{{0x90, 0x3C, 0x64}}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return monitor->rows.size() == 1 && recorder->count() == 1; }, 5000));
    closePorts();

    // The program ending on a frozen server: its client closes once the server answers again.
    server->freeze();
    EXPECT_LT(timed([&] { backend.reset(); }), BoundMs);
    server->thaw();
}

TEST_F(JackDriver, TheProcessThreadAllocatesNothingDuringABurst)
{
    openPorts(true);
    // The first events tell the thread; the burst after them is counted.
    player->play({{{0xF8}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->rows.size() == 1 && recorder->count() == 1; }, 5000));
    monitor->rows.clear();
    recorder->clear();
    // 100 notes and a sysex in two pieces a cycle; the velocity tells a cycle from its neighbours.
    std::vector<std::vector<MidiEvent>> burst(200);
    std::vector<Rows> rowsOfCycles;
    std::vector<std::vector<MidiEvent>> echoesOfCycles;
    for (size_t c = 0; c < burst.size(); ++c) {
        rowsOfCycles.emplace_back();
        echoesOfCycles.emplace_back();
        for (int i = 0; i < 100; ++i) {
            const auto row = packed({0x90, static_cast<unsigned char>(i), static_cast<unsigned char>(c % 127 + 1)});
            burst[c].push_back(bytesOf(row));
            rowsOfCycles.back().push_back(row);
            echoesOfCycles.back().push_back(bytesOf(row));
        }
        burst[c].push_back({0xF0, 0x01, 0x02});
        burst[c].push_back({0x03, 0xF7});
    }
    allocationsCounted = 0;
    countingArmed = true;
    // A period the server skipped (an xrun) loses one cycle's events, whole, before the monitor
    // or between it and the recorder: what came is whole cycles in order, at most one missing
    // for each xrun, a row's cycle missing from the echoes too. A burst whose losses the xruns
    // do not account for (a late client may read a buffer half written) is played again, as long
    // as the server went on skipping.
    std::optional<size_t> rowCycles, echoCycles;
    quint64 skipped = 0;
    const bool accounted = succeedsUnlessSkipped([&] { return backend->xrunCount(); }, [&] {
        monitor->rows.clear();
        recorder->clear();
        const quint64 xrunsBefore = backend->xrunCount();
        player->play(burst);
        return QTest::qWaitFor(
            [&] {
                rowCycles = missingCycles(rowsOfCycles, monitor->rows);
                echoCycles = missingCycles(echoesOfCycles, recorder->events());
                skipped = backend->xrunCount() - xrunsBefore;
                return player->done() && rowCycles && echoCycles && *rowCycles <= skipped && *echoCycles <= skipped;
            },
            10000);
    }, 3);
    countingArmed = false;
    EXPECT_TRUE(accounted) << monitor->rows.size() << " rows, " << recorder->count() << " echoed, " << skipped
                           << " xruns; whole cycles missing: " << (rowCycles ? std::to_string(*rowCycles) : "no") << " of the rows, "
                           << (echoCycles ? std::to_string(*echoCycles) : "no") << " of the echoes";
    if (rowCycles && echoCycles) {
        EXPECT_LE(*rowCycles, *echoCycles) << "a message listed was not echoed";
    }
    EXPECT_EQ(hub.losses().input, 0u);
    EXPECT_EQ(allocationsCounted.load(), 0);
}

} // namespace
