// SPDX-License-Identifier: GPL-3.0-or-later
// The ALSA sequencer driver, on alsa-lib itself: one client of ours lists the sequencer's ports
// and carries the ports we open; its input thread only decodes and copies.
#include "devices/AlsaBackend.h"

#include "devices/AlsaSequencerClient.h"

#include <QString>

#include <algorithm>
#include <cstdio>

namespace {
// Opens one sequencer client on first need and uses its handle to list ports and to create,
// connect and delete ours. A listed port's key comes back to openInput or openOutput, which parse
// it into the address to connect to. Received events reach a sink through the route an InputPort
// registers with the client, while an OutputPort turns bytes into events for its subscribers. Open
// inputs and the backend share the list of through ports listened to, which openOutput checks.
// Ports hold references into the backend, so they must be destroyed before it.
constexpr unsigned int ReadableCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned int WritableCaps = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
constexpr unsigned int OwnPortType = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION;

std::string keyOf(int client, int port)
{
    return std::to_string(client) + ':' + std::to_string(port);
}

// Reverses keyOf: "20:1" gives client 20, port 1. False when either number is missing or negative,
// and then the address is left unset.
bool parseKey(const std::string& key, snd_seq_addr_t& address)
{
    int client = -1;
    int port = -1;
    if (std::sscanf(key.c_str(), "%d:%d", &client, &port) != 2 || client < 0 || port < 0)
        return false;
    address.client = static_cast<unsigned char>(client);
    address.port = static_cast<unsigned char>(port);
    return true;
}

QString fullName(const char* clientName, const char* portName, int client, int port)
{
    const QString ownName = QString::fromUtf8(portName).trimmed();
    const QString byName = QString::fromUtf8(clientName).trimmed();
    QString name = QStringLiteral("%1 %2:%3").arg(ownName).arg(client).arg(port);
    // The client's name is added only when the port's own name lacks it: "Midi Through Port-0" of
    // "Midi Through" at 14:0 stays "Midi Through Port-0 14:0", while "MIDI 1" of "Synth" at 20:0
    // becomes "MIDI 1 20:0 (Synth)".
    if (!ownName.startsWith(byName))
        name += QStringLiteral(" (%1)").arg(byName);
    return name;
}

// A port of a kernel client that belongs to no sound card and both takes and gives messages:
// the sequencer's own "Midi Through", which sends out whatever it receives.
bool isThroughPort(const snd_seq_client_info_t* client, const snd_seq_port_info_t* port)
{
    const unsigned int caps = snd_seq_port_info_get_capability(port);
    return snd_seq_client_info_get_type(client) == SND_SEQ_KERNEL_CLIENT && snd_seq_client_info_get_card(client) < 0
        && (caps & ReadableCaps) == ReadableCaps && (caps & WritableCaps) == WritableCaps;
}

// Looks the address up afresh, since a key carries only numbers. A port that has gone since it was
// listed fails the query and counts as no through port.
bool isThroughPort(snd_seq_t* seq, const snd_seq_addr_t& address)
{
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    return snd_seq_get_any_client_info(seq, address.client, client) == 0
        && snd_seq_get_any_port_info(seq, address.client, address.port, port) == 0 && isThroughPort(client, port);
}
}

// One open input: our port on the sequencer, the route that leads its events to the sink, and, for
// a through port, its entry in the backend's list for as long as the object lives.
class AlsaBackend::InputPort : public MidiInputPort {
public:
    InputPort(AlsaSequencerClient& client, int port, const snd_seq_addr_t& source, MidiInputSink& sink,
              std::vector<std::string>& listenedThroughPorts, std::string throughKey)
        : m_client(client), m_route{port, source, &sink}, m_listenedThroughPorts(listenedThroughPorts),
          m_throughKey(std::move(throughKey))
    {
        if (!m_throughKey.empty())
            m_listenedThroughPorts.push_back(m_throughKey);
    }
    ~InputPort() override
    {
        // The route goes first: once remove() returns, the input thread can no longer reach
        // m_route or the sink, so the port and this object may go.
        m_client.remove(&m_route);
        snd_seq_delete_simple_port(m_client.handle(), m_route.port);
        // Takes out one entry only. If two inputs listen to the same through port, the key is
        // there twice and outputs to it stay refused until both have closed.
        if (!m_throughKey.empty())
            m_listenedThroughPorts.erase(std::find(m_listenedThroughPorts.begin(), m_listenedThroughPorts.end(), m_throughKey));
    }
    // The client keeps a pointer to m_route, so the object must stay where it was made.
    InputPort(const InputPort&) = delete;
    InputPort& operator=(const InputPort&) = delete;

    quint64 clockUs() override { return AlsaSequencerClient::clockUs(); }

    // Listens to the source, and to the sequencer's announcements of who comes and goes.
    bool start()
    {
        snd_seq_t* seq = m_client.handle();
        // The order matters: the route is in place before an event can arrive, and announcements
        // are connected before the source, so a source that leaves after its own connection is
        // made is still noticed. On failure the caller drops the object, and its destructor undoes
        // whichever steps succeeded.
        return m_client.add(&m_route)
            && snd_seq_connect_from(seq, m_route.port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE) == 0
            && snd_seq_connect_from(seq, m_route.port, m_route.source.client, m_route.source.port) == 0;
    }

private:
    AlsaSequencerClient& m_client;
    AlsaInputRoute m_route;
    std::vector<std::string>& m_listenedThroughPorts;
    std::string m_throughKey;
};

class AlsaBackend::OutputPort : public MidiOutputPort {
public:
    OutputPort(AlsaSequencerClient& client, int port) : m_client(client), m_port(port)
    {
        // Three bytes hold the longest message that isn't a system exclusive. An encoder that
        // couldn't be made stays null, and connect() then fails.
        snd_midi_event_new(3, &m_encoder);
        snd_midi_event_new(3, &m_echoEncoder);
    }
    ~OutputPort() override
    {
        snd_seq_delete_simple_port(m_client.handle(), m_port);
        for (snd_midi_event_t* encoder : {m_encoder, m_echoEncoder}) {
            if (encoder)
                snd_midi_event_free(encoder);
        }
    }
    OutputPort(const OutputPort&) = delete;
    OutputPort& operator=(const OutputPort&) = delete;

    bool connect(const snd_seq_addr_t& destination)
    {
        return m_encoder && m_echoEncoder && snd_seq_connect_to(m_client.handle(), m_port, destination.client, destination.port) == 0;
    }

    // Sent at once to whoever listens; false when a listener's queue had no room.
    bool send(const unsigned char* bytes, size_t size) override { return output(m_encoder, bytes, size); }
    // On the input thread, which reads the same handle: no thread but that one writes echoes to it.
    bool echo(const unsigned char* bytes, size_t size) override { return output(m_echoEncoder, bytes, size); }

private:
    // Each thread that sends has an encoder of its own.
    bool output(snd_midi_event_t* encoder, const unsigned char* bytes, size_t size)
    {
        // An empty message is refused, as there is nothing to put in an event.
        if (size == 0)
            return false;
        snd_seq_event_t event;
        if (!encodeWhole(encoder, bytes, size, event)) {
            // Bytes that make no one whole message (a fragment, a faulty message) go as they came.
            snd_seq_ev_clear(&event);
            // The event only points at the caller's bytes, which must stay valid until the output
            // call below returns.
            snd_seq_ev_set_sysex(&event, unsigned(size), const_cast<unsigned char*>(bytes));
        }
        snd_seq_ev_set_source(&event, m_port);
        // Addressed to the port's subscribers, which connect() set up, and marked direct so that
        // no sequencer queue schedules it.
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        return snd_seq_event_output_direct(m_client.handle(), &event) >= 0;
    }

    // True when the bytes are exactly one message the sequencer has an event for.
    static bool encodeWhole(snd_midi_event_t* encoder, const unsigned char* bytes, size_t size, snd_seq_event_t& event)
    {
        snd_seq_ev_clear(&event);
        // Forgets any half-read message or running status from the call before, so the result
        // depends on these bytes alone.
        snd_midi_event_reset_encode(encoder);
        for (size_t i = 0; i < size; ++i) {
            // 90 3C 40 completes at i = 2 with size 3, so it is whole. With a fourth byte the
            // message completes too early, and 90 3C never completes: both give false. System
            // exclusive is turned down too, because the three-byte encoder could hold only part of
            // it; output() then sends the caller's full bytes.
            if (snd_midi_event_encode_byte(encoder, bytes[i], &event) == 1)
                return i + 1 == size && event.type != SND_SEQ_EVENT_SYSEX;
        }
        return false;
    }

    AlsaSequencerClient& m_client;
    int m_port;
    snd_midi_event_t* m_encoder = nullptr;
    snd_midi_event_t* m_echoEncoder = nullptr;
};

AlsaBackend::AlsaBackend(int inputPool) : m_inputPool(inputPool) {}

// Defined here because the header only declares AlsaSequencerClient, and deleting m_client needs
// the complete type.
AlsaBackend::~AlsaBackend() = default;

// Opens the client at first use and keeps it. A failed open leaves m_client null, so each later
// call tries again.
AlsaSequencerClient* AlsaBackend::client()
{
    if (!m_client)
        m_client = AlsaSequencerClient::open(ClientName, m_inputPool);
    return m_client.get();
}

// Reports on the client without opening one, unlike client().
int AlsaBackend::clientId()
{
    return m_client ? m_client->id() : -1;
}

// Lists the ports that have all the given capabilities; one that can be read but not subscribed to
// is left out.
std::vector<MidiPortInfo> AlsaBackend::ports(unsigned int capabilities)
{
    AlsaSequencerClient* own = client();
    if (!own)
        return {};
    snd_seq_t* seq = own->handle();
    std::vector<MidiPortInfo> devices;
    std::vector<MidiPortInfo> throughPorts;
    snd_seq_client_info_t* clientInfo = nullptr;
    snd_seq_port_info_t* portInfo = nullptr;
    snd_seq_client_info_alloca(&clientInfo);
    snd_seq_port_info_alloca(&portInfo);
    // The query returns the next client above the number held, so -1 starts before client 0. The
    // port loop below starts over the same way for each client.
    snd_seq_client_info_set_client(clientInfo, -1);
    while (snd_seq_query_next_client(seq, clientInfo) >= 0) {
        const int clientNumber = snd_seq_client_info_get_client(clientInfo);
        // The sequencer's own timer and announcements carry no MIDI; our ports are never listed.
        if (clientNumber == SND_SEQ_CLIENT_SYSTEM || clientNumber == own->id())
            continue;
        snd_seq_port_info_set_client(portInfo, clientNumber);
        snd_seq_port_info_set_port(portInfo, -1);
        while (snd_seq_query_next_port(seq, portInfo) >= 0) {
            const unsigned int caps = snd_seq_port_info_get_capability(portInfo);
            if ((caps & capabilities) != capabilities || (caps & SND_SEQ_PORT_CAP_NO_EXPORT))
                continue;
            const int portNumber = snd_seq_port_info_get_port(portInfo);
            MidiPortInfo listed{fullName(snd_seq_client_info_get_name(clientInfo), snd_seq_port_info_get_name(portInfo),
                                         clientNumber, portNumber),
                                keyOf(clientNumber, portNumber)};
            (isThroughPort(clientInfo, portInfo) ? throughPorts : devices).push_back(std::move(listed));
        }
    }
    devices.insert(devices.end(), std::make_move_iterator(throughPorts.begin()),
                   std::make_move_iterator(throughPorts.end()));
    return devices;
}

std::vector<MidiPortInfo> AlsaBackend::inputPorts()
{
    return ports(ReadableCaps);
}

std::vector<MidiPortInfo> AlsaBackend::outputPorts()
{
    return ports(WritableCaps);
}

std::unique_ptr<MidiInputPort> AlsaBackend::openInput(const MidiPortInfo& port, MidiInputSink& sink)
{
    AlsaSequencerClient* own = client();
    snd_seq_addr_t source;
    if (!own || !parseKey(port.key, source))
        return nullptr;
    // The capabilities are seen from the other side: our input must be writable for a source to
    // send to it, and our output below must be readable.
    const int number = snd_seq_create_simple_port(own->handle(), "input", WritableCaps, OwnPortType);
    if (number < 0)
        return nullptr;
    const std::string throughKey = isThroughPort(own->handle(), source) ? port.key : std::string();
    auto input = std::make_unique<InputPort>(*own, number, source, sink, m_listenedThroughPorts, throughKey);
    // If start() fails, the input is destroyed on return, which removes its route, its port and
    // its through entry.
    return input->start() ? std::move(input) : nullptr;
}

std::unique_ptr<MidiOutputPort> AlsaBackend::openOutput(const MidiPortInfo& port)
{
    AlsaSequencerClient* own = client();
    snd_seq_addr_t destination;
    if (!own || !parseKey(port.key, destination))
        return nullptr;
    // A through port our input listens to would send every echo straight back to it.
    if (std::find(m_listenedThroughPorts.begin(), m_listenedThroughPorts.end(), port.key) != m_listenedThroughPorts.end())
        return nullptr;
    const int number = snd_seq_create_simple_port(own->handle(), "output", ReadableCaps, OwnPortType);
    if (number < 0)
        return nullptr;
    auto output = std::make_unique<OutputPort>(*own, number);
    return output->connect(destination) ? std::move(output) : nullptr;
}

// Reads a counter the input thread raises; 0 while no client is open.
quint64 AlsaBackend::droppedInputCount()
{
    return m_client ? m_client->overrunLostCount() : 0;
}

quint64 AlsaBackend::cutLoopCount()
{
    return m_client ? m_client->cutLoopCount() : 0;
}
