// SPDX-License-Identifier: GPL-3.0-or-later
// One MIDI API through RtMidi: the ALSA sequencer or WinMM.
#include "devices/RtMidiBackend.h"

#include "devices/OwnClientNames.h"
#include "devices/RtMidiClient.h"
#include "devices/RtMidiPortEnumeration.h"
#include "devices/ThruRelay.h"

#include <chrono>
#include <mutex>
#include <optional>

namespace {

// A port of this program would shift every later index between Setup and Run, and thru would
// loop into the program's own input.
std::vector<MidiPortInfo> othersPorts(const std::vector<EnumeratedPort>& listed, const std::set<std::string>& own)
{
    std::vector<MidiPortInfo> ports;
    for (const EnumeratedPort& port : listed) {
        if (!own.contains(port.client))
            ports.push_back({QString::fromStdString(port.name), port.name});
    }
    return ports;
}

// The port's number in this client's own listing, which may differ from the lister's.
template <class Client>
std::optional<unsigned int> numberOf(Client& client, const std::string& name)
{
    const unsigned int count = client.getPortCount();
    for (unsigned int number = 0; number < count; ++number) {
        if (client.getPortName(number) == name)
            return number;
    }
    return std::nullopt;
}

template <class Client>
bool openByName(Client& client, const std::string& name, const std::string& portName, const RtMidiErrorRecord& errors)
{
    try {
        const auto number = numberOf(client, name);
        if (!number)
            return false;
        client.openPort(*number, portName);
        return !errors.failed && client.isPortOpen();
    } catch (const RtMidiError&) {
        return false;
    }
}

class RtMidiInputPort : public MidiInputPort {
public:
    explicit RtMidiInputPort(MidiInputSink& sink) : m_sink(sink) {}

    bool open(RtMidiApi api, const std::string& name)
    {
        m_client = makeRtMidiClient<RtMidiIn>(api, OwnClientNames::In, m_errors);
        if (!m_client)
            return false;
        try {
            // RtMidi drops system exclusive, timing and active sensing unless told otherwise.
            m_client->ignoreTypes(false, false, false);
            m_client->setCallback(&RtMidiInputPort::onMessage, this);
        } catch (const RtMidiError&) {
            return false;
        }
        return openByName(*m_client, name, OwnClientNames::InPort, m_errors);
    }

    quint64 clockUs() override { return monotonicUs(); }

private:
    // RtMidi gives only the time since its previous message: the input thread's monotonic clock
    // stands in for the API's time stamp.
    static quint64 monotonicUs()
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return quint64(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
    }

    static void onMessage(double, std::vector<unsigned char>* message, void* self)
    {
        static_cast<RtMidiInputPort*>(self)->m_sink.receive(message->data(), message->size(), monotonicUs());
    }

    MidiInputSink& m_sink;
    RtMidiErrorRecord m_errors;
    std::unique_ptr<RtMidiIn> m_client; // last: closed first, before the rest goes
};

class RtMidiOutputPort : public MidiOutputPort {
public:
    bool open(RtMidiApi api, const std::string& name)
    {
        m_client = makeRtMidiClient<RtMidiOut>(api, OwnClientNames::Out, m_errors);
        if (!m_client || !openByName(*m_client, name, OwnClientNames::OutPort, m_errors))
            return false;
        m_relay = std::make_unique<ThruRelay>([this](const unsigned char* bytes, size_t size) { return send(bytes, size); });
        return true;
    }

    // The UI thread and the relay's thread: the client serves one at a time.
    bool send(const unsigned char* bytes, size_t size) override
    {
        std::lock_guard lock(m_sending);
        m_errors.failed = false;
        try {
            m_client->sendMessage(bytes, size);
        } catch (const RtMidiError&) {
            return false;
        }
        return !m_errors.failed;
    }
    // The input callback may not send: the relay's thread does, at once.
    bool echo(const unsigned char* bytes, size_t size) override { return m_relay->post(bytes, size); }
    quint64 relayedEchoesLost() const override { return m_relay ? m_relay->lost() : 0; }

private:
    std::mutex m_sending;
    RtMidiErrorRecord m_errors;
    std::unique_ptr<RtMidiOut> m_client;
    std::unique_ptr<ThruRelay> m_relay; // last: stopped first, while the client still sends
};

}

RtMidiBackend::RtMidiBackend(RtMidiApi api) : RtMidiBackend(api, makeRtMidiPortEnumeration(api)) {}

RtMidiBackend::RtMidiBackend(RtMidiApi api, std::unique_ptr<PortEnumeration> enumeration)
    : m_api(api), m_enumeration(std::move(enumeration)) {}

RtMidiBackend::~RtMidiBackend() = default;

std::vector<MidiPortInfo> RtMidiBackend::inputPorts()
{
    const auto listed = m_enumeration->readablePorts();
    return listed.empty() ? std::vector<MidiPortInfo>{} : othersPorts(listed, m_enumeration->ownClients());
}

std::vector<MidiPortInfo> RtMidiBackend::outputPorts()
{
    const auto listed = m_enumeration->writablePorts();
    return listed.empty() ? std::vector<MidiPortInfo>{} : othersPorts(listed, m_enumeration->ownClients());
}

std::unique_ptr<MidiInputPort> RtMidiBackend::openInput(const MidiPortInfo& port, MidiInputSink& sink)
{
    auto input = std::make_unique<RtMidiInputPort>(sink);
    return input->open(m_api, port.key) ? std::move(input) : nullptr;
}

std::unique_ptr<MidiOutputPort> RtMidiBackend::openOutput(const MidiPortInfo& port)
{
    auto output = std::make_unique<RtMidiOutputPort>();
    return output->open(m_api, port.key) ? std::move(output) : nullptr;
}
