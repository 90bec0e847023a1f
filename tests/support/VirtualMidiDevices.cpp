// SPDX-License-Identifier: GPL-3.0-or-later
// The production MIDI driver over a virtual MIDI API, for tests: devices made up by the test,
// scripted input and captured output through the API, and a log of every call of the driver.
#include "tests/support/VirtualMidiDevices.h"

using namespace mm;

VirtualMidiDevices::Backends VirtualMidiDevices::makeBackends()
{
    auto backend = std::make_unique<VirtualMidiBackend>();
    Backends backends;
    // The raw pointer is taken before the move. Moving the unique_ptr changes the owner, not the
    // object's address.
    backends.virtualBackend = backend.get();
    backends.owned.push_back(std::move(backend));
    return backends;
}

VirtualMidiDevices::VirtualMidiDevices(size_t ringCapacity) : VirtualMidiDevices(makeBackends(), ringCapacity) {}

// The base is built first and takes the list of backends. The separate virtualBackend pointer is
// untouched by that move, so m_backend can still be bound from it afterwards.
VirtualMidiDevices::VirtualMidiDevices(Backends backends, size_t ringCapacity)
    : SystemMidiDevices(std::move(backends.owned), ringCapacity, ringCapacity * 4),
      m_backend(*backends.virtualBackend)
{
}

QStringList VirtualMidiDevices::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

int VirtualMidiDevices::callCount(const QString& operation) const
{
    // Counts in the copy that calls() makes under the lock; locking m_mutex here as well would
    // deadlock.
    return int(calls().count(operation));
}

void VirtualMidiDevices::clearCalls()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

int VirtualMidiDevices::queuedBuffers(quint32 deviceId) const
{
    const auto it = m_openInputs.find(deviceId);
    return it == m_openInputs.end() ? 0 : hub().queuedBufferCount(it->second);
}

int VirtualMidiDevices::liveEvents() const
{
    return m_liveEvents;
}

MMRESULT VirtualMidiDevices::inOpen(HMIDIIN* handle, quint32 deviceId, QObject* callback)
{
    // Logged before the attempt, so an open that fails still shows in the log.
    log("inOpen");
    const MMRESULT result = SystemMidiDevices::inOpen(handle, deviceId, callback);
    // A second open of the same device replaces the handle; a failed one leaves the earlier entry.
    if (result == MMSYSERR_NOERROR)
        m_openInputs[deviceId] = *handle;
    return result;
}

MMRESULT VirtualMidiDevices::inClose(HMIDIIN handle)
{
    log("inClose");
    const MMRESULT result = SystemMidiDevices::inClose(handle);
    // Searches by handle, not by device. If device 0 was opened twice, closing the first handle
    // finds no match and the entry of the second stays.
    if (result == MMSYSERR_NOERROR)
        std::erase_if(m_openInputs, [handle](const auto& open) { return open.second == handle; });
    return result;
}

HANDLE VirtualMidiDevices::createEvent()
{
    log("createEvent");
    ++m_liveEvents;
    return SystemMidiDevices::createEvent();
}

bool VirtualMidiDevices::closeHandle(HANDLE event)
{
    log("closeHandle");
    const bool closed = SystemMidiDevices::closeHandle(event);
    // A close that fails leaves the count up, so an event that was not released still shows as
    // live.
    if (closed)
        --m_liveEvents;
    return closed;
}

void VirtualMidiDevices::log(const char* operation)
{
    std::lock_guard lock(m_mutex);
    m_calls.append(QString::fromLatin1(operation));
}
