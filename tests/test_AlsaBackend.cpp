// SPDX-License-Identifier: GPL-3.0-or-later
// The ALSA sequencer driver against the kernel's sequencer (run in the virtual machine of
// scripts/alsa-vm): lists, decoding, overruns, a source that goes, loops refused and cut.
#include "devices/AlsaBackend.h"
#include "devices/MidiInputHub.h"
#include "devices/MidiNotifyEvent.h"
#include "devices/SystemMidiDevices.h"
#include "devices/ThruRule.h"
#include "tests/support/WaitFor.h"

#include <alsa/asoundlib.h>

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Another program on the sequencer: its own client, ports and events, written with alsa-lib.
class Peer {
public:
    // A failed open leaves m_seq null, which ready() reports. The handle is non-blocking:
    // takeEvents() relies on that to stop when nothing is waiting, and a send that finds no room
    // fails without waiting.
    explicit Peer(const char* name = "test peer")
    {
        if (snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0)
            m_seq = nullptr;
        else
            snd_seq_set_client_name(m_seq, name);
        // Made even when the open failed, so the destructor can free it without a check.
        snd_midi_event_new(1024, &m_encoder);
    }
    ~Peer()
    {
        snd_midi_event_free(m_encoder);
        close();
    }
    // As a program that quits.
    void close()
    {
        // The handle is cleared after closing, so the destructor's own close() does nothing for a
        // program that already quit.
        if (m_seq)
            snd_seq_close(m_seq);
        m_seq = nullptr;
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool ready() const { return m_seq != nullptr; }
    // Needs an open client; key() depends on it too.
    int id() const { return snd_seq_client_id(m_seq); }
    snd_seq_t* handle() const { return m_seq; }
    int addSource(const char* name)
    {
        // Read and subscribe-read let other clients connect to this port and receive from it.
        // addSink() uses the write pair for the opposite direction.
        return snd_seq_create_simple_port(m_seq, name, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    }
    int addSink(const char* name)
    {
        return snd_seq_create_simple_port(m_seq, name, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    }
    // Builds "client:port", for instance "128:0", the form of the keys the backend lists, so
    // findKey() can look up a port of this peer.
    std::string key(int port) const { return std::to_string(id()) + ":" + std::to_string(port); }

    // Sends the bytes from `port` to its subscribers, as events the way alsa-lib encodes them;
    // the number of events the sequencer refused.
    int send(int port, const Bytes& bytes)
    {
        int refused = 0;
        // Drops any half-built message and remembered status byte from an earlier call, so each
        // call is encoded on its own.
        snd_midi_event_reset_encode(m_encoder);
        for (unsigned char byte : bytes) {
            snd_seq_event_t event;
            snd_seq_ev_clear(&event);
            // The encoder answers 1 on the byte that completes an event. For 90 3C 64 the first
            // two bytes give 0 and are skipped, and the third yields one note event.
            if (snd_midi_event_encode_byte(m_encoder, byte, &event) != 1)
                continue;
            refused += sendEvent(port, event) ? 0 : 1;
        }
        return refused;
    }

    // Takes every event waiting for this client without waiting, and appends the bytes of each to
    // `taken` under the port of ours it was sent to.
    void takeEvents(std::map<int, Bytes>& taken)
    {
        snd_midi_event_t* decoder = nullptr;
        snd_midi_event_new(1024, &decoder);
        // Turns running status off, so each decoded message begins with its status byte. Otherwise
        // a second note on the same channel would lose its 0x90 and the bytes would not match
        // those sent.
        snd_midi_event_no_status(decoder, 1);
        snd_seq_event_t* event = nullptr;
        // On the non-blocking handle an empty queue gives a negative result, which ends the loop.
        // The event belongs to alsa-lib and is not freed here.
        while (snd_seq_event_input(m_seq, &event) >= 0 && event) {
            unsigned char bytes[1024];
            const long size = snd_midi_event_decode(decoder, bytes, sizeof bytes, event);
            // Events with no MIDI form decode to a negative size and are left out.
            if (size > 0)
                taken[event->dest.port].insert(taken[event->dest.port].end(), bytes, bytes + size);
        }
        snd_midi_event_free(decoder);
    }

    bool sendEvent(int port, snd_seq_event_t& event)
    {
        // The event goes to all subscribers of the port, and as a direct event it skips the
        // sequencer's timing queues. The unbuffered output call lets a refusal show in this call's
        // result.
        snd_seq_ev_set_source(&event, port);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        return snd_seq_event_output_direct(m_seq, &event) >= 0;
    }

private:
    snd_seq_t* m_seq = nullptr;
    snd_midi_event_t* m_encoder = nullptr;
};

// What an open input hands over, with a gate that can hold the input thread in receive().
class RecordingSink : public MidiInputSink {
public:
    void receive(const unsigned char* bytes, size_t size, quint64 arrivalUs) override
    {
        std::unique_lock lock(m_mutex);
        // Waiting gives the mutex up, so the test thread can still read the records and open the
        // gate. An event held here is not yet in the records; it is added after release().
        m_opened.wait(lock, [this] { return !m_held; });
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
        m_arrivals.push_back(arrivalUs);
        ++m_events;
    }
    void lost(InputLoss why) override
    {
        std::lock_guard lock(m_mutex);
        m_losses.push_back(why);
    }

    void hold()
    {
        // Stops the input thread at its next receive(); an event already recorded is not affected.
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release()
    {
        {
            // The inner block frees the mutex before the notify, so the woken thread need not wait
            // for it again.
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_opened.notify_all();
    }
    Bytes bytes()
    {
        // Hands out a copy made under the lock, since the input thread may be appending at the
        // same time.
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    size_t events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::vector<InputLoss> losses()
    {
        std::lock_guard lock(m_mutex);
        return m_losses;
    }
    std::vector<quint64> arrivals()
    {
        std::lock_guard lock(m_mutex);
        return m_arrivals;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_held = false;
    Bytes m_bytes;
    std::vector<quint64> m_arrivals;
    size_t m_events = 0;
    std::vector<InputLoss> m_losses;
};

const MidiPortInfo* findKey(const std::vector<MidiPortInfo>& ports, const std::string& key)
{
    const auto it = std::find_if(ports.begin(), ports.end(), [&](const MidiPortInfo& p) { return p.key == key; });
    // The pointer leads into `ports`, so it is good for as long as that vector lives. Calls that
    // pass a fresh listing use the result within the same statement, before the temporary is
    // destroyed.
    return it == ports.end() ? nullptr : &*it;
}

// Ports of a client, counted through the sequencer: what our client holds at a moment.
int portCount(snd_seq_t* seq, int client)
{
    snd_seq_port_info_t* info = nullptr;
    snd_seq_port_info_alloca(&info);
    snd_seq_port_info_set_client(info, client);
    // The query moves to the next port above the one set, so starting from -1 includes port 0. It
    // fails when no port is left, which ends the count.
    snd_seq_port_info_set_port(info, -1);
    int count = 0;
    while (snd_seq_query_next_port(seq, info) >= 0)
        ++count;
    return count;
}

int clientsOfThisProcess(snd_seq_t* seq)
{
    snd_seq_client_info_t* info = nullptr;
    snd_seq_client_info_alloca(&info);
    snd_seq_client_info_set_client(info, -1);
    int count = 0;
    while (snd_seq_query_next_client(seq, info) >= 0)
        count += snd_seq_client_info_get_pid(info) == getpid() ? 1 : 0;
    return count;
}

bool subscribed(snd_seq_t* seq, int senderClient, int senderPort, int destClient, int destPort)
{
    snd_seq_port_subscribe_t* subscription = nullptr;
    snd_seq_port_subscribe_alloca(&subscription);
    const snd_seq_addr_t sender{static_cast<unsigned char>(senderClient), static_cast<unsigned char>(senderPort)};
    const snd_seq_addr_t dest{static_cast<unsigned char>(destClient), static_cast<unsigned char>(destPort)};
    snd_seq_port_subscribe_set_sender(subscription, &sender);
    snd_seq_port_subscribe_set_dest(subscription, &dest);
    // The query succeeds when exactly this sender and destination are connected, and fails
    // otherwise.
    return snd_seq_get_port_subscription(seq, subscription) == 0;
}

class AlsaBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp() keeps the test body from running. It comes before the check of the
        // peer, which cannot have opened a sequencer that is not there and would turn a skip into
        // a failure.
        if (access("/dev/snd/seq", R_OK | W_OK) != 0)
            GTEST_SKIP() << "no ALSA sequencer here: scripts/alsa-vm runs these tests";
        ASSERT_TRUE(peer.ready());
    }

    // Constructed before SetUp() runs, so each test has its own client with no ports yet.
    Peer peer;
};

TEST_F(AlsaBackendTest, ListsNeverHoldOurPortsAndKeepTheirIndices)
{
    AlsaBackend backend;
    const int source = peer.addSource("keys");
    const int sink = peer.addSink("synth");
    const auto inputsBefore = backend.inputPorts();
    const auto outputsBefore = backend.outputPorts();
    // Both pointers lead into the listings above, which must therefore stay alive and unchanged
    // until the ports are open.
    const MidiPortInfo* keys = findKey(inputsBefore, peer.key(source));
    const MidiPortInfo* synth = findKey(outputsBefore, peer.key(sink));
    ASSERT_TRUE(keys && synth);

    RecordingSink recorder;
    auto input = backend.openInput(*keys, recorder);
    auto output = backend.openOutput(*synth);
    ASSERT_TRUE(input && output);
    // One port for the open input and one for the open output, counted from the outside by the
    // peer.
    EXPECT_EQ(portCount(peer.handle(), backend.clientId()), 2);
    const auto inputsRunning = backend.inputPorts();
    const auto outputsRunning = backend.outputPorts();
    for (const auto& listed : {inputsRunning, outputsRunning}) {
        // The colon belongs to the prefix: without it client 12 would also match a key such as
        // "128:0".
        for (const MidiPortInfo& port : listed)
            EXPECT_FALSE(port.key.starts_with(std::to_string(backend.clientId()) + ":")) << port.name.toStdString();
    }
    auto keysOf = [](const std::vector<MidiPortInfo>& ports) {
        std::vector<std::string> keys;
        for (const auto& port : ports)
            keys.push_back(port.key);
        return keys;
    };
    // Compares keys with their order. Device ids are positions in these lists, so a port of ours
    // slipping in would shift the ids after it.
    EXPECT_EQ(keysOf(inputsRunning), keysOf(inputsBefore));
    EXPECT_EQ(keysOf(outputsRunning), keysOf(outputsBefore));
}

TEST_F(AlsaBackendTest, NamesPutThePortFirstThenNumbersThenTheClient)
{
    AlsaBackend backend;
    const int port = peer.addSource("Arturia KeyStep 37 MIDI 1");
    const auto inputs = backend.inputPorts();
    const MidiPortInfo* listed = findKey(inputs, peer.key(port));
    ASSERT_TRUE(listed);
    // With the key 128:0 the expected name is "Arturia KeyStep 37 MIDI 1 128:0 (test peer)".
    EXPECT_EQ(listed->name.toStdString(), "Arturia KeyStep 37 MIDI 1 " + peer.key(port) + " (test peer)");
    const MidiPortInfo* through = findKey(inputs, "14:0");
    ASSERT_TRUE(through);
    EXPECT_EQ(through->name.toStdString(), "Midi Through Port-0 14:0") << "the client's name is left out when the port's repeats it";
}

TEST_F(AlsaBackendTest, EveryKindOfMessageArrivesInOrderAsItWasSent)
{
    AlsaBackend backend;
    const int source = peer.addSource("every kind");
    RecordingSink recorder;
    auto input = backend.openInput(*findKey(backend.inputPorts(), peer.key(source)), recorder);
    ASSERT_TRUE(input);
    // Covers the channel messages on differing channels, the system common and real-time ones and
    // a short system exclusive. The note-on with velocity 0 (92 3C 00) must arrive as sent, not
    // turned into a note-off.
    const std::vector<Bytes> messages = {
        {0x80, 0x3C, 0x40}, {0x91, 0x3C, 0x64}, {0x92, 0x3C, 0x00}, {0xA3, 0x3C, 0x20}, {0xB4, 0x07, 0x64},
        {0xC5, 0x05},       {0xD6, 0x30},       {0xE7, 0x00, 0x40}, {0xF1, 0x23},       {0xF2, 0x10, 0x20},
        {0xF3, 0x05},       {0xF6},             {0xF8},             {0xFA},             {0xFB},
        {0xFC},             {0xFE},             {0xFF},             {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
        {0x9F, 0x7F, 0x7F}, {0xBF, 0x78, 0x00},
    };
    Bytes sent;
    // Read before the first send, so it is a lower bound for each arrival time; the reading after
    // the wait is the upper bound.
    const quint64 firstSentUs = input->clockUs();
    for (const Bytes& message : messages) {
        ASSERT_EQ(peer.send(source, message), 0);
        sent.insert(sent.end(), message.begin(), message.end());
    }
    // Waits for the number of bytes rather than events, then compares the whole stream, so a lost,
    // changed or reordered message shows.
    ASSERT_TRUE(waitFor([&] { return recorder.bytes().size() >= sent.size(); }));
    const quint64 allReceivedUs = input->clockUs();
    EXPECT_EQ(recorder.bytes(), sent);

    // Each event's time is on the input's clock, between the first send and the last receipt, never going back.
    const auto arrivals = recorder.arrivals();
    ASSERT_FALSE(arrivals.empty());
    EXPECT_GE(arrivals.front(), firstSentUs);
    EXPECT_LE(arrivals.back(), allReceivedUs);
    // Equal neighbours pass, since two events may arrive within the same microsecond.
    EXPECT_TRUE(std::is_sorted(arrivals.begin(), arrivals.end()));
}

TEST_F(AlsaBackendTest, LongSystemExclusiveArrivesWholeInOrder)
{
    AlsaBackend backend;
    const int source = peer.addSource("sysex");
    RecordingSink recorder;
    auto input = backend.openInput(*findKey(backend.inputPorts(), peer.key(source)), recorder);
    ASSERT_TRUE(input);
    Bytes sysex{0xF0};
    // Values stay within 0..127, because a byte with the high bit set would read as a status byte
    // inside the message.
    for (int i = 0; i < 10000; ++i)
        sysex.push_back(static_cast<unsigned char>(i % 128));
    sysex.push_back(0xF7);
    // In pieces, as the sequencer's MIDI drivers hand a long message on.
    constexpr size_t Piece = 256;
    // The message is 10002 bytes long: 39 pieces of 256 make 9984, and the fortieth carries the
    // last 18. std::min keeps that last piece inside the buffer.
    for (size_t at = 0; at < sysex.size(); at += Piece) {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        // The event points at the bytes and does not copy them, so `sysex` must stay unchanged
        // until sendEvent() has passed it on.
        snd_seq_ev_set_sysex(&event, unsigned(std::min(Piece, sysex.size() - at)), sysex.data() + at);
        ASSERT_TRUE(peer.sendEvent(source, event));
    }
    ASSERT_TRUE(waitFor([&] { return recorder.bytes().size() >= sysex.size(); }));
    EXPECT_EQ(recorder.bytes(), sysex);
}

TEST_F(AlsaBackendTest, AnOverrunIsCountedNeverSilent)
{
    constexpr int Pool = 16;
    constexpr int Sent = 300;
    // A pool this small lets 300 events overrun it at once.
    AlsaBackend backend(Pool);
    const int source = peer.addSource("storm");
    RecordingSink recorder;
    auto input = backend.openInput(*findKey(backend.inputPorts(), peer.key(source)), recorder);
    ASSERT_TRUE(input);
    // The input thread waits in the first event's receive() while the rest pours in.
    recorder.hold();
    int refused = peer.send(source, {0x90, 0x3C, 0x01});
    ASSERT_TRUE(waitFor([&] { return snd_seq_event_output_pending(peer.handle()) == 0; }));
    // Gives the input thread time to take the first event and stop in receive(), so that the event
    // no longer fills a place in the pool when the rest arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int i = 1; i < Sent; ++i)
        refused += peer.send(source, {0x90, static_cast<unsigned char>(i % 128), 0x01});
    // The thread must leave receive() before it can read on and learn of the overrun, so the count
    // is awaited after this.
    recorder.release();
    ASSERT_TRUE(waitFor([&] { return backend.droppedInputCount() > 0; }));
    // Lets late counting finish, so a count that goes on growing past the expected value is caught
    // too.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_GT(refused, 0);
    // The sequencer threw away its full queue and refused the rest: we count the queue and one.
    EXPECT_EQ(backend.droppedInputCount(), quint64(Pool + 1));
    // Received, thrown away and refused must add up to all that was sent. If the one held event is
    // received and 16 are thrown away, 283 are refused: 1 + 16 + 283 = 300.
    EXPECT_EQ(recorder.events() + size_t(Pool) + size_t(refused), size_t(Sent));
}

TEST_F(AlsaBackendTest, ASourceThatGoesLosesTheInput)
{
    AlsaBackend backend;
    // A source can go in two ways: its port is deleted while the client lives on, or the whole
    // client closes. Each turn makes a new player, since the last one has lost its port or its
    // client.
    for (const bool wholeProgram : {false, true}) {
        Peer player("player");
        const int source = player.addSource("out");
        // Declared before the input, so it is destroyed after it and the input thread never calls
        // a sink that is gone.
        RecordingSink recorder;
        auto input = backend.openInput(*findKey(backend.inputPorts(), player.key(source)), recorder);
        ASSERT_TRUE(input);
        if (wholeProgram)
            player.close();
        else
            snd_seq_delete_simple_port(player.handle(), source);
        ASSERT_TRUE(waitFor([&] { return !recorder.losses().empty(); })) << "whole program: " << wholeProgram;
        EXPECT_EQ(recorder.losses(), std::vector<InputLoss>{InputLoss::PortGone});
    }
}

TEST_F(AlsaBackendTest, AnOutputOnTheThroughPortTheInputListensToIsRefused)
{
    AlsaBackend backend;
    const auto inputs = backend.inputPorts();
    const auto outputs = backend.outputPorts();
    const MidiPortInfo* throughIn = findKey(inputs, "14:0");
    const MidiPortInfo* throughOut = findKey(outputs, "14:0");
    ASSERT_TRUE(throughIn && throughOut) << "Midi Through (snd-seq-dummy) is loaded in the virtual machine";
    // Compares addresses, so the port must be the very last entry of the list.
    EXPECT_EQ(&inputs.back(), throughIn) << "through ports come after the devices";
    EXPECT_EQ(&outputs.back(), throughOut);

    RecordingSink recorder;
    auto input = backend.openInput(*throughIn, recorder);
    ASSERT_TRUE(input);
    // The refusal is a null pointer. The next open, on another client's port, shows that it
    // concerns the through port and not outputs as a whole.
    EXPECT_EQ(backend.openOutput(*throughOut), nullptr);
    const int sink = peer.addSink("synth");
    EXPECT_NE(backend.openOutput(*findKey(backend.outputPorts(), peer.key(sink))), nullptr);

    // The input still runs: what reaches Midi Through is listed.
    const int source = peer.addSource("keys");
    // Midi Through passes on what it receives to its subscribers, so the note travels from the
    // peer to 14:0 and from there to our input.
    ASSERT_EQ(snd_seq_connect_to(peer.handle(), source, 14, 0), 0);
    ASSERT_EQ(peer.send(source, {0x90, 0x3C, 0x64}), 0);
    ASSERT_TRUE(waitFor([&] { return recorder.bytes().size() >= 3; }));
    EXPECT_EQ(recorder.bytes(), (Bytes{0x90, 0x3C, 0x64}));
    // Closes the input first: the refusal lasts only while the input listens to that port.
    input.reset();
    EXPECT_NE(backend.openOutput(*throughOut), nullptr) << "once the input is closed the port is free";
}

TEST_F(AlsaBackendTest, AConnectionFromOurOutputToOurInputIsCut)
{
    // Under the device layer, whose loss counts the status bar reads.
    std::vector<std::unique_ptr<MidiBackend>> backends;
    backends.push_back(std::make_unique<AlsaBackend>());
    // The reference is taken while the list is still here. Moving the list into `devices` moves
    // the pointer, not the backend, so the reference stays good as long as `devices` lives.
    AlsaBackend& backend = static_cast<AlsaBackend&>(*backends.front());
    SystemMidiDevices devices(std::move(backends));
    const int source = peer.addSource("keys");
    const int sink = peer.addSink("synth");
    RecordingSink recorder;
    auto input = backend.openInput(*findKey(backend.inputPorts(), peer.key(source)), recorder);
    auto output = backend.openOutput(*findKey(backend.outputPorts(), peer.key(sink)));
    ASSERT_TRUE(input && output);
    const int own = backend.clientId();
    // These numbers follow from the order of opening: the input was opened first and has port 0,
    // the output second and has port 1. Swapping the two opens above would break them.
    const int inputPort = 0;
    const int outputPort = 1;
    // A patchbay connects our output to our input.
    snd_seq_port_subscribe_t* subscription = nullptr;
    snd_seq_port_subscribe_alloca(&subscription);
    const snd_seq_addr_t sender{static_cast<unsigned char>(own), outputPort};
    const snd_seq_addr_t dest{static_cast<unsigned char>(own), inputPort};
    snd_seq_port_subscribe_set_sender(subscription, &sender);
    snd_seq_port_subscribe_set_dest(subscription, &dest);
    // The peer makes the connection although neither end is its own, just as a patchbay program
    // does.
    ASSERT_EQ(snd_seq_subscribe_port(peer.handle(), subscription), 0);
    // The input thread takes the connection away, then counts it.
    EXPECT_TRUE(waitFor([&] {
        // Waits for both, since the count follows the cut. Waiting for the missing connection
        // alone could read the count while it is still 0.
        return !subscribed(peer.handle(), own, outputPort, own, inputPort) && backend.cutLoopCount() == 1;
    }));
    EXPECT_EQ(backend.cutLoopCount(), 1u);
    EXPECT_EQ(devices.losses().loopsCut, 1u);
    const unsigned char note[] = {0x90, 0x3C, 0x64};
    // The output must still take a message after the cut. The pause below gives an echo the time
    // to come back, so that an empty record means something.
    EXPECT_TRUE(output->send(note, 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(recorder.bytes().empty()) << "nothing of ours comes back";
}

TEST_F(AlsaBackendTest, AnOutputThatCannotTakeAnEventSaysSo)
{
    AlsaBackend backend;
    Peer synth("slow synth");
    constexpr int Pool = 8;
    // Limits how many events can wait at the synth. It never reads, so its queue fills and stays
    // full.
    snd_seq_set_client_pool_input(synth.handle(), Pool);
    const int sink = synth.addSink("in");
    auto output = backend.openOutput(*findKey(backend.outputPorts(), synth.key(sink)));
    ASSERT_TRUE(output);
    constexpr int Sent = 100;
    int taken = 0;
    for (int i = 0; i < Sent; ++i) {
        const unsigned char note[] = {0x90, static_cast<unsigned char>(i), 0x64};
        // Counts the sends that were accepted: at least one and at most the 8 the pool holds, out
        // of 100. The loop index stays below 128, so it is a valid note number.
        taken += output->send(note, 3) ? 1 : 0;
    }
    // The synth never read: its queue took what it holds, and every send past that said no.
    EXPECT_GT(taken, 0);
    EXPECT_LE(taken, Pool);
}

// Counts the short messages an input hands to the window.
class CountingWindow : public QObject {
public:
    bool event(QEvent* e) override
    {
        // Other events go to QObject as usual. Notifications of the other kinds are consumed
        // without being counted.
        if (e->type() != MidiNotifyEvent::eventType())
            return QObject::event(e);
        rows += static_cast<MidiNotifyEvent*>(e)->message() == mm::MM_MIM_DATA ? 1 : 0;
        return true;
    }
    int rows = 0;
};

// Thru leaves from the sequencer client's input thread: while the UI thread takes nothing, the
// echoes reach a synth with the very bytes that a control subscribed to the same source gets,
// and every message is handed to the window once it runs again.
TEST_F(AlsaBackendTest, ThruEqualsTheControlWhileTheUiThreadIsBlocked)
{
    AlsaBackend backend;
    const int source = peer.addSource("player");
    Peer synth("synth");
    ASSERT_TRUE(synth.ready());
    // Up to 400 events can wait at this client, 200 echoes and 200 for the control, so the pool is
    // made larger than that and nothing is dropped before the test reads.
    snd_seq_set_client_pool_input(synth.handle(), 1000);
    const int echoes = synth.addSink("thru in");
    const int control = synth.addSink("control in");
    // The control is connected straight to the source and bypasses the code under test, so it
    // shows what the sequencer itself delivers.
    ASSERT_EQ(snd_seq_connect_from(synth.handle(), control, peer.id(), source), 0);
    MidiInputHub hub;
    CountingWindow window;
    // The hub's handle comes before the input, because the input is opened on the sink that
    // belongs to that handle.
    const mm::HMIDIIN handle = hub.open(&window);
    auto output = backend.openOutput(*findKey(backend.outputPorts(), synth.key(echoes)));
    auto input = backend.openInput(*findKey(backend.inputPorts(), peer.key(source)), hub.sink(handle));
    ASSERT_TRUE(input && output);
    // Static, so the switch and the rule outlive the input thread that consults them. The rule
    // lets everything through, so each note is expected back as an echo.
    static std::atomic<quint32> thruOn{ThruRule::ThruOnBit};
    static const ThruRule everything{&thruOn, [](quint32, quint8) { return true; }};
    // Set before the start, so the first note is already echoed.
    hub.setThru(handle, &everything, output.get());
    hub.start(handle);

    constexpr int Notes = 200;
    Bytes sent;
    for (int i = 0; i < Notes; ++i) {
        // Goes round the 16 channels and the 128 notes, so neighbouring messages differ and a swap
        // would show. For i = 130 the bytes are 92 02 40.
        const Bytes note{static_cast<unsigned char>(0x90 + i % 16), static_cast<unsigned char>(i % 128), 0x40};
        ASSERT_EQ(peer.send(source, note), 0);
        sent.insert(sent.end(), note.begin(), note.end());
    }
    std::map<int, Bytes> taken;
    const QDeadlineTimer bound(10000);
    // Does not use waitFor(), which would run the event loop and let the window take its events.
    // This loop reads and sleeps on the UI thread, which is what keeps that thread blocked; the 10
    // seconds bound a failure.
    while ((taken[echoes].size() < sent.size() || taken[control].size() < sent.size()) && !bound.hasExpired()) {
        synth.takeEvents(taken);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(taken[control], sent);
    EXPECT_EQ(taken[echoes], taken[control]);
    EXPECT_EQ(window.rows, 0) << "the UI thread took nothing meanwhile";
    // waitFor() runs the event loop again, so the notifications posted meanwhile are delivered
    // now, and all 200 must come.
    EXPECT_TRUE(waitFor([&] { return window.rows == Notes; })) << window.rows;

    // The input closes first, so no more events enter the hub while its handle is reset and
    // closed, and none is echoed to an output about to go.
    input.reset();
    hub.reset(handle);
    hub.close(handle);
}

TEST_F(AlsaBackendTest, AHundredPortsAreListedOnceEach)
{
    AlsaBackend backend;
    std::vector<std::string> keys;
    for (int i = 0; i < 100; ++i)
        keys.push_back(peer.key(peer.addSource(("port " + std::to_string(i)).c_str())));
    const auto inputs = backend.inputPorts();
    for (const std::string& key : keys)
        EXPECT_EQ(std::count_if(inputs.begin(), inputs.end(), [&](const MidiPortInfo& p) { return p.key == key; }), 1);
}

TEST_F(AlsaBackendTest, RunAndStopLeaveNoPortAndNoClientBehind)
{
    AlsaBackend backend;
    const int source = peer.addSource("keys");
    const int sink = peer.addSink("synth");
    // Repeats the cycle, so a port left behind in one run shows at once in that run's count.
    for (int run = 0; run < 20; ++run) {
        RecordingSink recorder;
        auto input = backend.openInput(*findKey(backend.inputPorts(), peer.key(source)), recorder);
        auto output = backend.openOutput(*findKey(backend.outputPorts(), peer.key(sink)));
        ASSERT_TRUE(input && output);
        ASSERT_EQ(peer.send(source, {0x90, 0x3C, 0x64}), 0);
        // Waits until the note has come through, so the input is closed after it has really run
        // and not while it is still starting.
        ASSERT_TRUE(waitFor([&] { return recorder.events() == 1; }));
        output.reset();
        input.reset();
        // Asked through the peer's own handle, so the answer is the sequencer's and not the
        // backend's view of itself.
        ASSERT_EQ(portCount(peer.handle(), backend.clientId()), 0);
    }
    EXPECT_EQ(clientsOfThisProcess(peer.handle()), 2) << "the backend's one client and the test's peer";
}

}
