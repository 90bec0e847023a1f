// SPDX-License-Identifier: GPL-3.0-or-later
// A MIDI API made up by a test: its devices, scripted input on any thread, captured output.
#include "tests/support/VirtualMidiBackend.h"

#include <string>

// Feeds its sink until destroyed.
class VirtualMidiBackend::InputPort : public MidiInputPort {
public:
    // Adds this port's sink to the backend's multimap, so two inputs open on one device have an
    // entry each and both receive. The constructor takes m_mutex, which is not recursive, so it
    // must not run under that lock.
    InputPort(VirtualMidiBackend& backend, quint32 deviceId, MidiInputSink& sink) : m_backend(backend)
    {
        std::lock_guard lock(m_backend.m_mutex);
        m_open = m_backend.m_openInputs.emplace(deviceId, &sink);
    }

    // Erases by iterator, which removes this port's entry and leaves other inputs of the device
    // alone. The lock waits for a sendInput() or loseInput() in progress, so the sink may be
    // destroyed once this returns. A sink that destroyed its own port from receive() would
    // deadlock here.
    ~InputPort() override
    {
        std::lock_guard lock(m_backend.m_mutex);
        m_backend.m_openInputs.erase(m_open);
    }

    quint64 clockUs() override { return m_backend.m_clockUs.load(); }

private:
    VirtualMidiBackend& m_backend;
    // Stays valid while other inputs open and close, since a multimap's inserts and erases leave
    // iterators to other entries intact.
    std::multimap<quint32, MidiInputSink*>::iterator m_open;
};

class VirtualMidiBackend::OutputPort : public MidiOutputPort {
public:
    OutputPort(VirtualMidiBackend& backend, quint32 deviceId) : m_backend(backend), m_deviceId(deviceId) {}

    bool send(const unsigned char* bytes, size_t size) override
    {
        std::lock_guard lock(m_backend.m_wireMutex);
        // An output never marked full gets a false entry here through operator[], so it accepts. A
        // refused message is not recorded.
        if (m_backend.m_full[m_deviceId])
            return false;
        // The QByteArray copies the bytes, so the caller may reuse its buffer at once.
        m_backend.m_sent[m_deviceId].append(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)));
        return true;
    }
    bool echo(const unsigned char* bytes, size_t size) override { return send(bytes, size); }

private:
    VirtualMidiBackend& m_backend;
    quint32 m_deviceId;
};

void VirtualMidiBackend::addInputDevice(const QString& name)
{
    std::lock_guard lock(m_mutex);
    m_inputs.push_back({name});
}

void VirtualMidiBackend::addOutputDevice(const QString& name)
{
    std::lock_guard lock(m_mutex);
    m_outputs.push_back({name});
}

void VirtualMidiBackend::setInputRefused(quint32 deviceId, bool refused)
{
    std::lock_guard lock(m_mutex);
    // at() throws std::out_of_range for a device not yet added. The flag is read when a port is
    // opened, so ports already open carry on.
    m_inputs.at(deviceId).refused = refused;
}

void VirtualMidiBackend::setOutputRefused(quint32 deviceId, bool refused)
{
    std::lock_guard lock(m_mutex);
    m_outputs.at(deviceId).refused = refused;
}

void VirtualMidiBackend::setOutputFull(quint32 deviceId, bool full)
{
    std::lock_guard lock(m_wireMutex);
    // Read at each send, so it also works on outputs already open, unlike the refused flag.
    m_full[deviceId] = full;
}

void VirtualMidiBackend::sendInput(quint32 deviceId, const std::vector<unsigned char>& bytes)
{
    sendInput(deviceId, bytes, m_clockUs.load());
}

void VirtualMidiBackend::sendInput(quint32 deviceId, const std::vector<unsigned char>& bytes, quint64 arrivalUs)
{
    std::lock_guard lock(m_mutex);
    // The sinks run on the caller's thread, one after another, under m_mutex. With no open input
    // the range is empty and the bytes go nowhere.
    const auto [first, last] = m_openInputs.equal_range(deviceId);
    for (auto open = first; open != last; ++open)
        open->second->receive(bytes.data(), bytes.size(), arrivalUs);
}

void VirtualMidiBackend::loseInput(quint32 deviceId, InputLoss why)
{
    std::lock_guard lock(m_mutex);
    const auto [first, last] = m_openInputs.equal_range(deviceId);
    for (auto open = first; open != last; ++open)
        open->second->lost(why);
}

QList<QByteArray> VirtualMidiBackend::sentTo(quint32 deviceId) const
{
    std::lock_guard lock(m_wireMutex);
    const auto it = m_sent.find(deviceId);
    return it == m_sent.end() ? QList<QByteArray>{} : it->second;
}

std::vector<MidiPortInfo> VirtualMidiBackend::inputPorts()
{
    ++m_listings;
    std::lock_guard lock(m_mutex);
    return list(m_inputs);
}

std::vector<MidiPortInfo> VirtualMidiBackend::outputPorts()
{
    ++m_listings;
    std::lock_guard lock(m_mutex);
    return list(m_outputs);
}

std::unique_ptr<MidiInputPort> VirtualMidiBackend::openInput(const MidiPortInfo& port, MidiInputSink& sink)
{
    // Parsed before the lock; a key without leading digits makes std::stoul throw.
    const quint32 deviceId = deviceOf(port);
    {
        // The block ends the lock before the port is made, because InputPort's constructor locks
        // m_mutex again.
        std::lock_guard lock(m_mutex);
        if (deviceId >= m_inputs.size() || m_inputs[deviceId].refused)
            return nullptr;
    }
    return std::make_unique<InputPort>(*this, deviceId, sink);
}

std::unique_ptr<MidiOutputPort> VirtualMidiBackend::openOutput(const MidiPortInfo& port)
{
    const quint32 deviceId = deviceOf(port);
    // The lock can be held to the end here: OutputPort's constructor takes none.
    std::lock_guard lock(m_mutex);
    if (deviceId >= m_outputs.size() || m_outputs[deviceId].refused)
        return nullptr;
    return std::make_unique<OutputPort>(*this, deviceId);
}

std::vector<MidiPortInfo> VirtualMidiBackend::list(const std::vector<Device>& devices)
{
    std::vector<MidiPortInfo> ports;
    ports.reserve(devices.size());
    // The third device gets the key "2", which deviceOf() turns back into index 2.
    for (size_t index = 0; index < devices.size(); ++index)
        ports.push_back({devices[index].name, std::to_string(index)});
    return ports;
}

quint32 VirtualMidiBackend::deviceOf(const MidiPortInfo& port)
{
    return quint32(std::stoul(port.key));
}
