// SPDX-License-Identifier: GPL-3.0-or-later
// A scriptable MIDI driver for tests: devices made up by the test, scripted input through the
// same notification path as the real driver, captured output and a log of every call.
#include "tests/support/VirtualMidiDevices.h"

#include "devices/DeviceName.h"

using namespace mm;

VirtualMidiDevices::VirtualMidiDevices(size_t ringCapacity) : m_hub(ringCapacity, ringCapacity * 4) {}

void VirtualMidiDevices::addInputDevice(const QString& name)
{
    std::lock_guard lock(m_mutex);
    m_inputs.push_back({name});
}

void VirtualMidiDevices::addOutputDevice(const QString& name)
{
    std::lock_guard lock(m_mutex);
    m_outputs.push_back({name});
}

void VirtualMidiDevices::setInputRefused(quint32 deviceId, bool refused)
{
    std::lock_guard lock(m_mutex);
    m_inputs.at(deviceId).refused = refused;
}

void VirtualMidiDevices::setOutputRefused(quint32 deviceId, bool refused)
{
    std::lock_guard lock(m_mutex);
    m_outputs.at(deviceId).refused = refused;
}

void VirtualMidiDevices::sendInput(quint32 deviceId, const std::vector<unsigned char>& message)
{
    // Held while the sink takes the bytes: inClose frees it only between two events.
    std::lock_guard lock(m_mutex);
    const auto it = m_openInputs.find(deviceId);
    if (it != m_openInputs.end())
        it->second.sink->receive(message.data(), message.size());
}

void VirtualMidiDevices::loseInput(quint32 deviceId, InputLoss why)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_openInputs.find(deviceId);
    if (it != m_openInputs.end())
        it->second.sink->lost(why);
}

void VirtualMidiDevices::setOutputFull(quint32 deviceId, bool full)
{
    std::lock_guard lock(m_mutex);
    m_outputs.at(deviceId).full = full;
}

QList<QByteArray> VirtualMidiDevices::sentTo(quint32 deviceId) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_sent.find(deviceId);
    return it == m_sent.end() ? QList<QByteArray>{} : it->second;
}

QStringList VirtualMidiDevices::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

int VirtualMidiDevices::callCount(const QString& operation) const
{
    return int(calls().count(operation));
}

void VirtualMidiDevices::clearCalls()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

int VirtualMidiDevices::queuedBuffers(quint32 deviceId) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_openInputs.find(deviceId);
    return it == m_openInputs.end() ? 0 : m_hub.queuedBufferCount(it->second.handle);
}

int VirtualMidiDevices::liveEvents() const
{
    std::lock_guard lock(m_mutex);
    return int(m_events.size());
}

quint32 VirtualMidiDevices::inGetNumDevs()
{
    log("inGetNumDevs");
    std::lock_guard lock(m_mutex);
    return quint32(m_inputs.size());
}

QString VirtualMidiDevices::inGetDevName(quint32 deviceId)
{
    log("inGetDevName");
    std::lock_guard lock(m_mutex);
    const QString read = deviceId < m_inputs.size() ? m_inputs[deviceId].name : QString();
    return DeviceName(read, MidiDirection::In, deviceId);
}

QString VirtualMidiDevices::inGetDevFullName(quint32 deviceId)
{
    log("inGetDevFullName");
    std::lock_guard lock(m_mutex);
    return deviceId < m_inputs.size() ? m_inputs[deviceId].name : QString();
}

quint32 VirtualMidiDevices::outGetNumDevs()
{
    log("outGetNumDevs");
    std::lock_guard lock(m_mutex);
    return quint32(m_outputs.size());
}

QString VirtualMidiDevices::outGetDevName(quint32 deviceId)
{
    log("outGetDevName");
    std::lock_guard lock(m_mutex);
    const QString read = deviceId < m_outputs.size() ? m_outputs[deviceId].name : QString();
    return DeviceName(read, MidiDirection::Out, deviceId);
}

QString VirtualMidiDevices::outGetDevFullName(quint32 deviceId)
{
    log("outGetDevFullName");
    std::lock_guard lock(m_mutex);
    return deviceId < m_outputs.size() ? m_outputs[deviceId].name : QString();
}

MMRESULT VirtualMidiDevices::inOpen(HMIDIIN* handle, quint32 deviceId, QObject* callback)
{
    log("inOpen");
    *handle = HMIDIIN{};
    std::lock_guard lock(m_mutex);
    if (deviceId >= m_inputs.size())
        return MMSYSERR_BADDEVICEID;
    if (m_inputs[deviceId].refused || m_openInputs.contains(deviceId))
        return MMSYSERR_ALLOCATED;
    *handle = m_hub.open(callback);
    m_openInputs[deviceId] = {*handle, &m_hub.sink(*handle)};
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualMidiDevices::inPrepareHeader(HMIDIIN handle, MIDIHDR* header, quint32 size)
{
    log("inPrepareHeader");
    return m_hub.prepareHeader(handle, header, size);
}

MMRESULT VirtualMidiDevices::inUnprepareHeader(HMIDIIN handle, MIDIHDR* header, quint32 size)
{
    log("inUnprepareHeader");
    return m_hub.unprepareHeader(handle, header, size);
}

MMRESULT VirtualMidiDevices::inAddBuffer(HMIDIIN handle, MIDIHDR* header, quint32 size)
{
    log("inAddBuffer");
    return m_hub.addBuffer(handle, header, size);
}

MMRESULT VirtualMidiDevices::inStart(HMIDIIN handle)
{
    log("inStart");
    return m_hub.start(handle);
}

MMRESULT VirtualMidiDevices::inReset(HMIDIIN handle)
{
    log("inReset");
    return m_hub.reset(handle);
}

MMRESULT VirtualMidiDevices::inStop(HMIDIIN handle)
{
    log("inStop");
    return m_hub.stop(handle);
}

MMRESULT VirtualMidiDevices::inClose(HMIDIIN handle)
{
    log("inClose");
    std::lock_guard lock(m_mutex);
    const MMRESULT result = m_hub.close(handle);
    if (result == MMSYSERR_NOERROR)
        std::erase_if(m_openInputs, [handle](const auto& open) { return open.second.handle == handle; });
    return result;
}

MMRESULT VirtualMidiDevices::outOpen(HMIDIOUT* handle, quint32 deviceId, HANDLE)
{
    log("outOpen");
    *handle = HMIDIOUT{};
    std::lock_guard lock(m_mutex);
    if (deviceId >= m_outputs.size())
        return MMSYSERR_BADDEVICEID;
    if (m_outputs[deviceId].refused)
        return MMSYSERR_ALLOCATED;
    *handle = HMIDIOUT(++m_lastHandle);
    m_openOutputs[quintptr(*handle)] = deviceId;
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualMidiDevices::outShortMsg(HMIDIOUT handle, quint32 packed, int length)
{
    log("outShortMsg");
    std::lock_guard lock(m_mutex);
    const auto it = m_openOutputs.find(quintptr(handle));
    if (it == m_openOutputs.end())
        return MMSYSERR_INVALHANDLE;
    if (m_outputs[it->second].full) {
        ++m_outLost;
        return MMSYSERR_ERROR;
    }
    if (length < 1 || length > 3)
        return MMSYSERR_INVALPARAM;
    QByteArray bytes;
    for (int i = 0; i < length; ++i)
        bytes.append(char(packed >> (8 * i)));
    m_sent[it->second].append(bytes);
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualMidiDevices::outClose(HMIDIOUT handle)
{
    log("outClose");
    std::lock_guard lock(m_mutex);
    return m_openOutputs.erase(quintptr(handle)) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

quint64 VirtualMidiDevices::inLostCount()
{
    return m_hub.lostCount();
}

quint64 VirtualMidiDevices::outLostCount()
{
    std::lock_guard lock(m_mutex);
    return m_outLost;
}

quint64 VirtualMidiDevices::xrunCount()
{
    return m_xruns.load();
}

HANDLE VirtualMidiDevices::createEvent()
{
    log("createEvent");
    std::lock_guard lock(m_mutex);
    const auto event = HANDLE(++m_lastHandle);
    m_events.insert(quintptr(event));
    return event;
}

bool VirtualMidiDevices::closeHandle(HANDLE event)
{
    log("closeHandle");
    std::lock_guard lock(m_mutex);
    return m_events.erase(quintptr(event)) == 1;
}

void VirtualMidiDevices::log(const char* operation)
{
    std::lock_guard lock(m_mutex);
    m_calls.append(QString::fromLatin1(operation));
}
