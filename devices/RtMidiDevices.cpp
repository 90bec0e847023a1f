// The MIDI driver over RtMidi: the ALSA sequencer first, then JACK (WinMM on Windows).
#include "devices/RtMidiDevices.h"

#include "devices/DeviceName.h"

#include <RtMidi.h>

#ifdef MONITOR_HAVE_JACK
#include <jack/jack.h>
#endif
#ifdef __linux__
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <vector>

using namespace mm;

namespace {
// What peers see: our ports are "DA ZIDA Vevuzav In:input" and "DA ZIDA Vevuzav Out:output".
const std::string InClientName = "DA ZIDA Vevuzav In";
const std::string OutClientName = "DA ZIDA Vevuzav Out";
const std::string ListClientName = "DA ZIDA Vevuzav list";
const std::string InPortName = "input";
const std::string OutPortName = "output";

// A device id is an index into the list of these that listPorts joins over the APIs. With 3 ALSA
// ports and 2 JACK ports, id 4 is the JACK entry whose number is 1.
struct PortEntry {
    RtMidi::Api api;
    unsigned int number; // position within its API
    std::string name;
};

// RtMidi reports through this callback instead of printing or throwing.
struct ErrorRecord {
    // Stays set until cleared: openPort reads it after a run of calls, and outShortMsg resets it
    // before each send.
    bool failed = false;
};

void recordError(RtMidiError::Type type, const std::string&, void* record)
{
    // Warnings leave the flag alone, so a port that opened with one still counts as open.
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING)
        static_cast<ErrorRecord*>(record)->failed = true;
}

#ifdef MONITOR_HAVE_JACK
void ignoreJackMessage(const char*) {}
#endif

// An API that is not there contributes no devices and says nothing.
bool apiAnswers(RtMidi::Api api)
{
    switch (api) {
    case RtMidi::RTMIDI_DUMMY:
        return false;
    case RtMidi::LINUX_ALSA:
#ifdef __linux__
        // The sequencer's device file must be both readable and writable for this process, or ALSA
        // is left out before RtMidi tries it.
        return access("/dev/snd/seq", R_OK | W_OK) == 0;
#else
        return false;
#endif
    case RtMidi::UNIX_JACK: {
#ifdef MONITOR_HAVE_JACK
        // RtMidi prints a warning when no server runs; ask JACK first, quietly.
        jack_status_t status;
        // JackNoStartServer keeps this a mere question: without it, listing ports could launch a
        // server. The probe is closed at once, and makePort creates a client of its own
        // afterwards.
        jack_client_t* probe = jack_client_open(ListClientName.c_str(), JackNoStartServer, &status);
        if (!probe)
            return false;
        jack_client_close(probe);
        return true;
#else
        return false;
#endif
    }
    default:
        return true;
    }
}

std::vector<RtMidi::Api> apisInOrder()
{
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    const auto rank = [](RtMidi::Api api) {
        return api == RtMidi::LINUX_ALSA ? 0 : api == RtMidi::UNIX_JACK ? 1 : 2;
    };
    // Ids are positions in the joined list, so the API order has to be the same on every call. The
    // sort is stable: APIs of equal rank keep RtMidi's order.
    std::stable_sort(apis.begin(), apis.end(),
                     [&](RtMidi::Api a, RtMidi::Api b) { return rank(a) < rank(b); });
    return apis;
}

// An error in the constructor comes as an exception, as no callback is set yet, and gives null.
// RtMidi keeps the address of `errors`, so the record must outlive the returned port.
template <class Port>
std::unique_ptr<Port> makePort(RtMidi::Api api, const std::string& clientName, ErrorRecord& errors)
{
    try {
        auto port = std::make_unique<Port>(api, clientName);
        port->setErrorCallback(&recordError, &errors);
        return port;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

// Read afresh: ports come and go.
template <class Port>
std::vector<PortEntry> listPorts()
{
    std::vector<PortEntry> ports;
    for (const RtMidi::Api api : apisInOrder()) {
        if (!apiAnswers(api))
            continue;
        ErrorRecord errors;
        const auto lister = makePort<Port>(api, ListClientName, errors);
        if (!lister)
            continue;
        // A throw partway keeps the ports already pushed for this API and goes on with the next
        // one.
        try {
            const unsigned int count = lister->getPortCount();
            for (unsigned int number = 0; number < count; ++number)
                ports.push_back({api, number, lister->getPortName(number)});
        } catch (const RtMidiError&) {
            continue;
        }
    }
    return ports;
}

QString nameAt(const std::vector<PortEntry>& ports, MidiDirection direction, quint32 deviceId)
{
    // An id past the end hands DeviceName a null string instead of reading outside the list.
    const QString read = deviceId < ports.size() ? QString::fromStdString(ports[deviceId].name) : QString();
    return DeviceName(read, direction, deviceId);
}

// The port's number now: the list may have changed since the entry was read.
template <class Port>
std::optional<unsigned int> currentNumber(Port& port, const PortEntry& entry)
{
    const unsigned int count = port.getPortCount();
    // The old position is tried first, so that of two ports with the same name the one that was
    // listed is taken while nothing has moved.
    if (entry.number < count && port.getPortName(entry.number) == entry.name)
        return entry.number;
    // Otherwise the first port of that name wins: an entry read as number 2 is found at 1 once
    // port 0 has gone.
    for (unsigned int number = 0; number < count; ++number) {
        if (port.getPortName(number) == entry.name)
            return number;
    }
    return std::nullopt;
}

template <class Port>
bool openPort(Port& port, const PortEntry& entry, const std::string& portName, const ErrorRecord& errors)
{
    try {
        const auto number = currentNumber(port, entry);
        if (!number)
            return false;
        port.openPort(*number, portName);
        // With the callback set, RtMidi records an error and returns instead of throwing, so a
        // normal return proves nothing. The flag also covers errors recorded earlier, while the
        // client was being set up.
        return !errors.failed && port.isPortOpen();
    } catch (const RtMidiError&) {
        return false;
    }
}
}

struct RtMidiDevices::OpenInput {
    std::atomic<MidiInputSink*> sink{nullptr}; // set once the port is open; input before that is dropped
    ErrorRecord errors;
    std::unique_ptr<RtMidiIn> port; // last: closed first, before the rest goes

    static void onMessage(double, std::vector<unsigned char>* message, void* self)
    {
        // Runs on RtMidi's thread. The acquire pairs with the release in inOpen, so a sink seen
        // here is seen fully set up.
        if (MidiInputSink* sink = static_cast<OpenInput*>(self)->sink.load(std::memory_order_acquire))
            sink->receive(message->data(), message->size());
    }
};

// Members are destroyed in reverse order: the port closes while the record its callback writes to
// still exists.
struct RtMidiDevices::OpenOutput {
    ErrorRecord errors;
    std::unique_ptr<RtMidiOut> port;
};

RtMidiDevices::RtMidiDevices()
{
#ifdef MONITOR_HAVE_JACK
    // JACK keeps these two handlers per process, not per client. They are set before any probe,
    // which would otherwise print when no server runs.
    jack_set_error_function(&ignoreJackMessage);
    jack_set_info_function(&ignoreJackMessage);
#endif
}

RtMidiDevices::~RtMidiDevices()
{
    // Stop the driver threads before the hub they feed goes away.
    m_inputs.clear();
    m_outputs.clear();
}

// Each call lists again, so an id holds only as long as the ports stay as they were; inOpen and
// outOpen check it against a fresh list.
quint32 RtMidiDevices::inGetNumDevs()
{
    return quint32(listPorts<RtMidiIn>().size());
}

QString RtMidiDevices::inGetDevName(quint32 deviceId)
{
    return nameAt(listPorts<RtMidiIn>(), MidiDirection::In, deviceId);
}

quint32 RtMidiDevices::outGetNumDevs()
{
    return quint32(listPorts<RtMidiOut>().size());
}

QString RtMidiDevices::outGetDevName(quint32 deviceId)
{
    return nameAt(listPorts<RtMidiOut>(), MidiDirection::Out, deviceId);
}

// The hub is asked for a handle only after the port has opened, so every failure before that
// leaves `*handle` zero and needs no undoing in the hub: dropping `input` closes the port.
MMRESULT RtMidiDevices::inOpen(HMIDIIN* handle, quint32 deviceId, QObject* callback)
{
    *handle = HMIDIIN{};
    const auto ports = listPorts<RtMidiIn>();
    if (deviceId >= ports.size())
        return MMSYSERR_BADDEVICEID;
    auto input = std::make_unique<OpenInput>();
    input->port = makePort<RtMidiIn>(ports[deviceId].api, InClientName, input->errors);
    if (!input->port)
        return MMSYSERR_ALLOCATED;
    try {
        // RtMidi drops system exclusive, timing and active sensing unless told otherwise.
        input->port->ignoreTypes(false, false, false);
        // RtMidi keeps this raw pointer. Moving the unique_ptr into m_inputs later does not move
        // the object, so the pointer stays good until the entry is erased.
        input->port->setCallback(&OpenInput::onMessage, input.get());
    } catch (const RtMidiError&) {
        return MMSYSERR_ERROR;
    }
    if (!openPort(*input->port, ports[deviceId], InPortName, input->errors))
        return MMSYSERR_ALLOCATED;
    *handle = m_hub.open(callback);
    input->sink.store(&m_hub.sink(*handle), std::memory_order_release);
    m_inputs[quintptr(*handle)] = std::move(input);
    return MMSYSERR_NOERROR;
}

MMRESULT RtMidiDevices::inPrepareHeader(HMIDIIN handle, MIDIHDR* header, quint32 size)
{
    return m_hub.prepareHeader(handle, header, size);
}

MMRESULT RtMidiDevices::inUnprepareHeader(HMIDIIN handle, MIDIHDR* header, quint32 size)
{
    return m_hub.unprepareHeader(handle, header, size);
}

MMRESULT RtMidiDevices::inAddBuffer(HMIDIIN handle, MIDIHDR* header, quint32 size)
{
    return m_hub.addBuffer(handle, header, size);
}

// Only the hub's state changes here and in inStop: the RtMidi port runs from inOpen to inClose and
// goes on calling the sink.
MMRESULT RtMidiDevices::inStart(HMIDIIN handle)
{
    return m_hub.start(handle);
}

MMRESULT RtMidiDevices::inReset(HMIDIIN handle)
{
    return m_hub.reset(handle);
}

MMRESULT RtMidiDevices::inStop(HMIDIIN handle)
{
    return m_hub.stop(handle);
}

MMRESULT RtMidiDevices::inClose(HMIDIIN handle)
{
    // The port stops feeding the sink before the hub frees it.
    if (m_hub.isOpen(handle) && m_hub.queuedBufferCount(handle) == 0)
        m_inputs.erase(quintptr(handle));
    // A handle that is not open, or still has buffers queued, skips the erase above and leaves its
    // port running; the result is the hub's either way.
    return m_hub.close(handle);
}

MMRESULT RtMidiDevices::outOpen(HMIDIOUT* handle, quint32 deviceId, HANDLE)
{
    *handle = HMIDIOUT{};
    const auto ports = listPorts<RtMidiOut>();
    if (deviceId >= ports.size())
        return MMSYSERR_BADDEVICEID;
    auto output = std::make_unique<OpenOutput>();
    output->port = makePort<RtMidiOut>(ports[deviceId].api, OutClientName, output->errors);
    if (!output->port || !openPort(*output->port, ports[deviceId], OutPortName, output->errors))
        return MMSYSERR_ALLOCATED;
    *handle = HMIDIOUT(++m_lastHandle);
    m_outputs[quintptr(*handle)] = std::move(output);
    return MMSYSERR_NOERROR;
}

MMRESULT RtMidiDevices::outShortMsg(HMIDIOUT handle, quint32 packed, int length)
{
    const auto it = m_outputs.find(quintptr(handle));
    if (it == m_outputs.end())
        return MMSYSERR_INVALHANDLE;
    if (length < 1 || length > 3)
        return MMSYSERR_INVALPARAM;
    // The lowest byte goes first: 0x403C90 with length 3 is sent as 90 3C 40. Bits 24 and up are
    // ignored, as the length comes separately.
    const unsigned char bytes[3] = {static_cast<unsigned char>(packed), static_cast<unsigned char>(packed >> 8),
                                    static_cast<unsigned char>(packed >> 16)};
    OpenOutput& output = *it->second;
    // Cleared so that an earlier failure does not make this send look failed.
    output.errors.failed = false;
    try {
        output.port->sendMessage(bytes, size_t(length));
    } catch (const RtMidiError&) {
        output.errors.failed = true;
    }
    if (!output.errors.failed)
        return MMSYSERR_NOERROR;
    // Counts messages the port failed to send; calls turned down for their handle or length are
    // not included.
    ++m_outLost;
    return MMSYSERR_ERROR;
}

quint64 RtMidiDevices::inLostCount()
{
    return m_hub.lostCount();
}

quint64 RtMidiDevices::outLostCount()
{
    return m_outLost;
}

MMRESULT RtMidiDevices::outClose(HMIDIOUT handle)
{
    // Erasing the entry destroys its OpenOutput, which closes the port; a second close finds
    // nothing and gives MMSYSERR_INVALHANDLE.
    return m_outputs.erase(quintptr(handle)) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

HANDLE RtMidiDevices::createEvent()
{
    // Drawn from the same counter as output handles, so an event and an output do not share a
    // number.
    const auto event = HANDLE(++m_lastHandle);
    m_events.insert(quintptr(event));
    return event;
}

bool RtMidiDevices::closeHandle(HANDLE event)
{
    return m_events.erase(quintptr(event)) == 1;
}
