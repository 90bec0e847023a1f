// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI driver over every MIDI API of the machine, one list per direction in the APIs' order.
#include "devices/SystemMidiDevices.h"

#include "devices/DeviceName.h"

#include <atomic>

using namespace mm;

// Input that arrives while the open is still under way has no handle to go to yet and is
// dropped, as a device that was not open would drop it.
struct SystemMidiDevices::OpenInput : MidiInputSink {
    void receive(const unsigned char* bytes, size_t size, quint64 arrivalUs) override
    {
        // The acquire pairs with the release in inOpen(): a thread that sees the pointer also sees
        // the sink the hub set up behind it.
        if (MidiInputSink* sink = hubSink.load(std::memory_order_acquire))
            sink->receive(bytes, size, arrivalUs);
    }

    void lost(InputLoss why) override
    {
        if (MidiInputSink* sink = hubSink.load(std::memory_order_acquire))
            sink->lost(why);
    }

    std::atomic<MidiInputSink*> hubSink{nullptr};
    std::unique_ptr<MidiInputPort> port; // last: closed first, before the rest goes
};

SystemMidiDevices::SystemMidiDevices(std::vector<std::unique_ptr<MidiBackend>> backends, size_t recordCapacity,
                                     size_t sysexCapacity)
    : m_backends(std::move(backends)), m_hub(recordCapacity, sysexCapacity)
{
}

SystemMidiDevices::~SystemMidiDevices()
{
    // Stop the API threads before the hub they feed, and the outputs they echo to, go away.
    m_inputs.clear();
    m_outputs.clear();
}

// An entry's place in the list is its device id, counted on across the backends: with two ports in
// the first and three in the second, the ids are 0 and 1, then 2 to 4. The snapshot's `read` picks
// the direction.
void SystemMidiDevices::list(Snapshot& snapshot)
{
    snapshot.ports.clear();
    for (const auto& backend : m_backends) {
        for (MidiPortInfo& port : (*backend.*snapshot.read)())
            snapshot.ports.push_back({backend.get(), std::move(port)});
    }
    // Set even when no port was found, so that an empty list counts as an answer and fullName()
    // does not ask the backends again.
    snapshot.taken = true;
}

QString SystemMidiDevices::fullName(Snapshot& snapshot, quint32 deviceId)
{
    if (!snapshot.taken)
        list(snapshot);
    const ListedPort* listed = entry(snapshot, deviceId);
    return listed ? listed->port.name : QString();
}

// The pointer leads into the snapshot's vector and holds until the next list(). With three ports,
// ids 0 to 2 have an entry and 3 gives null.
const SystemMidiDevices::ListedPort* SystemMidiDevices::entry(const Snapshot& snapshot, quint32 deviceId)
{
    return deviceId < snapshot.ports.size() ? &snapshot.ports[deviceId] : nullptr;
}

quint32 SystemMidiDevices::inGetNumDevs()
{
    // Counting takes a new listing, and the name questions that follow are answered from it, so
    // names and count agree until something lists again.
    list(m_inputList);
    return quint32(m_inputList.ports.size());
}

QString SystemMidiDevices::inGetDevName(quint32 deviceId)
{
    return DeviceName(fullName(m_inputList, deviceId), MidiDirection::In, deviceId);
}

QString SystemMidiDevices::inGetDevFullName(quint32 deviceId)
{
    return fullName(m_inputList, deviceId);
}

quint32 SystemMidiDevices::outGetNumDevs()
{
    list(m_outputList);
    return quint32(m_outputList.ports.size());
}

QString SystemMidiDevices::outGetDevName(quint32 deviceId)
{
    return DeviceName(fullName(m_outputList, deviceId), MidiDirection::Out, deviceId);
}

QString SystemMidiDevices::outGetDevFullName(quint32 deviceId)
{
    return fullName(m_outputList, deviceId);
}

MMRESULT SystemMidiDevices::inOpen(HMIDIIN* handle, quint32 deviceId, QObject* callback)
{
    *handle = HMIDIIN{};
    // The id is looked up in a fresh listing, which also replaces the one the name questions read.
    list(m_inputList);
    const ListedPort* listed = entry(m_inputList, deviceId);
    if (!listed)
        return MMSYSERR_BADDEVICEID;
    // On the heap, because the port is given this object as its sink and may call it from its own
    // thread: the address must stay the same when the owner moves into the map.
    auto input = std::make_unique<OpenInput>();
    input->port = listed->backend->openInput(listed->port, *input);
    // Nothing has been opened in the hub at this point, so a refusal leaves no handle behind.
    if (!input->port)
        return MMSYSERR_ALLOCATED;
    *handle = m_hub.open(callback);
    // From this store on, input reaches the hub. It comes after the hub's open because the sink
    // exists only under the new handle.
    input->hubSink.store(&m_hub.sink(*handle), std::memory_order_release);
    m_inputs[quintptr(*handle)] = std::move(input);
    return MMSYSERR_NOERROR;
}

MMRESULT SystemMidiDevices::inPrepareHeader(HMIDIIN handle, MIDIHDR* header, quint32 size)
{
    return m_hub.prepareHeader(handle, header, size);
}

MMRESULT SystemMidiDevices::inUnprepareHeader(HMIDIIN handle, MIDIHDR* header, quint32 size)
{
    return m_hub.unprepareHeader(handle, header, size);
}

MMRESULT SystemMidiDevices::inAddBuffer(HMIDIIN handle, MIDIHDR* header, quint32 size)
{
    return m_hub.addBuffer(handle, header, size);
}

quint64 SystemMidiDevices::inClockUs(HMIDIIN handle)
{
    // An unknown handle reads as time 0, since this call has no error to return.
    const auto it = m_inputs.find(quintptr(handle));
    return it == m_inputs.end() ? 0 : it->second->port->clockUs();
}

MMRESULT SystemMidiDevices::inStart(HMIDIIN handle)
{
    return m_hub.start(handle);
}

MMRESULT SystemMidiDevices::inReset(HMIDIIN handle)
{
    return m_hub.reset(handle);
}

MMRESULT SystemMidiDevices::inStop(HMIDIIN handle)
{
    return m_hub.stop(handle);
}

MMRESULT SystemMidiDevices::inClose(HMIDIIN handle)
{
    const auto it = m_inputs.find(quintptr(handle));
    if (it == m_inputs.end())
        return MMSYSERR_INVALHANDLE;
    // Checked before anything is taken down: while buffers are queued the input stays open and
    // goes on working, and the caller can close it again once they are back.
    if (m_hub.queuedBufferCount(handle) > 0)
        return MIDIERR_STILLPLAYING;
    // The port stops feeding the hub's sink before the sink goes with the close.
    m_inputs.erase(it);
    return m_hub.close(handle);
}

MMRESULT SystemMidiDevices::inConnectThru(HMIDIIN input, HMIDIOUT output, const ThruRule* rule)
{
    if (!m_inputs.contains(quintptr(input)))
        return MMSYSERR_INVALHANDLE;
    // A zero output handle is not looked up and reaches the hub as a null port. Any other handle
    // must be an output that is open here.
    MidiOutputPort* port = nullptr;
    if (output != HMIDIOUT{}) {
        const auto it = m_outputs.find(quintptr(output));
        if (it == m_outputs.end())
            return MMSYSERR_INVALHANDLE;
        port = it->second.get();
    }
    return m_hub.setThru(input, rule, port);
}

MMRESULT SystemMidiDevices::outOpen(HMIDIOUT* handle, quint32 deviceId, HANDLE)
{
    *handle = HMIDIOUT{};
    list(m_outputList);
    const ListedPort* listed = entry(m_outputList, deviceId);
    if (!listed)
        return MMSYSERR_BADDEVICEID;
    auto output = listed->backend->openOutput(listed->port);
    if (!output)
        return MMSYSERR_ALLOCATED;
    *handle = HMIDIOUT(++m_lastHandle);
    m_outputs[quintptr(*handle)] = std::move(output);
    return MMSYSERR_NOERROR;
}

MMRESULT SystemMidiDevices::outShortMsg(HMIDIOUT handle, quint32 packed, int length)
{
    const auto it = m_outputs.find(quintptr(handle));
    if (it == m_outputs.end())
        return MMSYSERR_INVALHANDLE;
    if (length < 1 || length > 3)
        return MMSYSERR_INVALPARAM;
    // The lowest byte goes first. 0x643C90 with length 3 is sent as 90 3C 64; with length 2 the 64
    // stays behind.
    const unsigned char bytes[3] = {static_cast<unsigned char>(packed), static_cast<unsigned char>(packed >> 8),
                                    static_cast<unsigned char>(packed >> 16)};
    if (it->second->send(bytes, size_t(length)))
        return MMSYSERR_NOERROR;
    // A refused send is counted once, under the stopped server or as a plain loss, and the output
    // stays open either way.
    ++(it->second->serverStopped() ? m_outServerStopped : m_outLost);
    return MMSYSERR_ERROR;
}

DeliveryLosses SystemMidiDevices::losses()
{
    DeliveryLosses losses = m_hub.losses();
    // The members hold refused sends and the echoes lost by outputs since closed. Outputs still
    // open are asked for their own count below, so no echo is counted twice.
    losses.output += m_outLost;
    losses.outputServerStopped += m_outServerStopped;
    for (const auto& [handle, output] : m_outputs)
        losses.output += output->relayedEchoesLost();
    for (const auto& backend : m_backends) {
        losses.input += backend->droppedInputCount();
        losses.xruns += backend->xrunCount();
        losses.loopsCut += backend->cutLoopCount();
    }
    return losses;
}

MMRESULT SystemMidiDevices::outClose(HMIDIOUT handle)
{
    const auto it = m_outputs.find(quintptr(handle));
    if (it == m_outputs.end())
        return MMSYSERR_INVALHANDLE;
    // The hub lets go of the port first, as it holds a plain pointer to it for thru. The port's
    // count of lost echoes is then saved, because it goes with the port: 3 lost echoes move into
    // m_outLost and stay in losses().
    m_hub.forgetThruOutput(it->second.get());
    m_outLost += it->second->relayedEchoesLost();
    m_outputs.erase(it);
    return MMSYSERR_NOERROR;
}

HANDLE SystemMidiDevices::createEvent()
{
    // An event here is just a number kept in the set, with no system object behind it.
    const auto event = HANDLE(++m_lastHandle);
    m_events.insert(quintptr(event));
    return event;
}

bool SystemMidiDevices::closeHandle(HANDLE event)
{
    // True for an event that was still open; closing the same one twice gives false the second
    // time.
    return m_events.erase(quintptr(event)) == 1;
}
