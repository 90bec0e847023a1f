// SPDX-License-Identifier: GPL-3.0-or-later
// WinMM through RtMidi, on Windows only.
#include "devices/RtMidiBackend.h"

#include "devices/OwnClientNames.h"
#include "devices/RtMidiClient.h"
#include "devices/ThruRelay.h"

#include <chrono>
#include <mutex>
#include <optional>

namespace {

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

    bool open(const std::string& name)
    {
        m_client = makeRtMidiClient<RtMidiIn>(OwnClientNames::In, m_errors);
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
    bool open(const std::string& name)
    {
        m_client = makeRtMidiClient<RtMidiOut>(OwnClientNames::Out, m_errors);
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

// Listing clients made once WinMM answers and kept. WinMM never lists a program's own ports.
class RtMidiBackend::Listers {
public:
    std::vector<MidiPortInfo> inputPorts() { return haveListers() ? list(*m_reader) : std::vector<MidiPortInfo>{}; }
    std::vector<MidiPortInfo> outputPorts() { return haveListers() ? list(*m_writer) : std::vector<MidiPortInfo>{}; }

private:
    bool haveListers()
    {
        if (!m_reader)
            m_reader = makeRtMidiClient<RtMidiIn>(OwnClientNames::List, m_errors);
        if (!m_writer)
            m_writer = makeRtMidiClient<RtMidiOut>(OwnClientNames::List, m_errors);
        return m_reader && m_writer;
    }

    template <class Client>
    static std::vector<MidiPortInfo> list(Client& lister)
    {
        std::vector<MidiPortInfo> ports;
        try {
            const unsigned int count = lister.getPortCount();
            for (unsigned int number = 0; number < count; ++number) {
                const std::string name = lister.getPortName(number);
                ports.push_back({QString::fromStdString(name), name});
            }
        } catch (const RtMidiError&) {
            return {};
        }
        return ports;
    }

    RtMidiErrorRecord m_errors;
    std::unique_ptr<RtMidiIn> m_reader;
    std::unique_ptr<RtMidiOut> m_writer;
};

RtMidiBackend::RtMidiBackend() : m_listers(std::make_unique<Listers>()) {}

RtMidiBackend::~RtMidiBackend() = default;

std::vector<MidiPortInfo> RtMidiBackend::inputPorts()
{
    return m_listers->inputPorts();
}

std::vector<MidiPortInfo> RtMidiBackend::outputPorts()
{
    return m_listers->outputPorts();
}

std::unique_ptr<MidiInputPort> RtMidiBackend::openInput(const MidiPortInfo& port, MidiInputSink& sink)
{
    auto input = std::make_unique<RtMidiInputPort>(sink);
    return input->open(port.key) ? std::move(input) : nullptr;
}

std::unique_ptr<MidiOutputPort> RtMidiBackend::openOutput(const MidiPortInfo& port)
{
    auto output = std::make_unique<RtMidiOutputPort>();
    return output->open(port.key) ? std::move(output) : nullptr;
}
