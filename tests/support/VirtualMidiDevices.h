// SPDX-License-Identifier: GPL-3.0-or-later
// The production MIDI driver over a virtual MIDI API, for tests: devices made up by the test,
// scripted input and captured output through the API, and a log of every call of the driver.
#pragma once

#include "devices/SystemMidiDevices.h"
#include "tests/support/VirtualMidiBackend.h"

#include <QStringList>

#include <map>
#include <mutex>

class VirtualMidiDevices : public SystemMidiDevices {
public:
    // Each open input hands over through rings with room for `ringCapacity` messages.
    explicit VirtualMidiDevices(size_t ringCapacity = InputRings::RecordCapacity);

    // The API below the driver; device ids are positions in its lists.
    VirtualMidiBackend& backend() { return m_backend; }
    void addInputDevice(const QString& name) { m_backend.addInputDevice(name); }
    void addOutputDevice(const QString& name) { m_backend.addOutputDevice(name); }
    void setInputRefused(quint32 deviceId, bool refused) { m_backend.setInputRefused(deviceId, refused); }
    void setOutputRefused(quint32 deviceId, bool refused) { m_backend.setOutputRefused(deviceId, refused); }
    void sendInput(quint32 deviceId, const std::vector<unsigned char>& bytes) { m_backend.sendInput(deviceId, bytes); }
    void sendInput(quint32 deviceId, const std::vector<unsigned char>& bytes, quint64 arrivalUs)
    {
        m_backend.sendInput(deviceId, bytes, arrivalUs);
    }
    void setClockUs(quint64 nowUs) { m_backend.setClockUs(nowUs); }
    void loseInput(quint32 deviceId, InputLoss why = InputLoss::ServerStopped) { m_backend.loseInput(deviceId, why); }
    void setOutputFull(quint32 deviceId, bool full) { m_backend.setOutputFull(deviceId, full); }
    void addXruns(quint64 count) { m_backend.addXruns(count); }
    void addCutLoops(quint64 count) { m_backend.addCutLoops(count); }
    QList<QByteArray> sentTo(quint32 deviceId) const { return m_backend.sentTo(deviceId); }

    // Every call of the driver by operation name ("inOpen", "outClose", "closeHandle", ...).
    QStringList calls() const;
    int callCount(const QString& operation) const;
    void clearCalls();
    // Buffers queued at the input last opened on `deviceId`; 0 when it is closed.
    int queuedBuffers(quint32 deviceId) const;
    // Event objects made and not yet closed.
    int liveEvents() const;

    // Each call is logged, then done by the production driver.
    quint32 inGetNumDevs() override { log("inGetNumDevs"); return Base::inGetNumDevs(); }
    QString inGetDevName(quint32 deviceId) override
        { log("inGetDevName"); return Base::inGetDevName(deviceId); }
    QString inGetDevFullName(quint32 deviceId) override
        { log("inGetDevFullName"); return Base::inGetDevFullName(deviceId); }
    quint32 outGetNumDevs() override { log("outGetNumDevs"); return Base::outGetNumDevs(); }
    QString outGetDevName(quint32 deviceId) override
        { log("outGetDevName"); return Base::outGetDevName(deviceId); }
    QString outGetDevFullName(quint32 deviceId) override
        { log("outGetDevFullName"); return Base::outGetDevFullName(deviceId); }

    mm::MMRESULT inOpen(mm::HMIDIIN* handle, quint32 deviceId, QObject* callback) override;
    mm::MMRESULT inPrepareHeader(mm::HMIDIIN handle, mm::MIDIHDR* header, quint32 size) override
        { log("inPrepareHeader"); return Base::inPrepareHeader(handle, header, size); }
    mm::MMRESULT inUnprepareHeader(mm::HMIDIIN handle, mm::MIDIHDR* header, quint32 size) override
        { log("inUnprepareHeader"); return Base::inUnprepareHeader(handle, header, size); }
    mm::MMRESULT inAddBuffer(mm::HMIDIIN handle, mm::MIDIHDR* header, quint32 size) override
        { log("inAddBuffer"); return Base::inAddBuffer(handle, header, size); }
    mm::MMRESULT inStart(mm::HMIDIIN handle) override { log("inStart"); return Base::inStart(handle); }
    mm::MMRESULT inReset(mm::HMIDIIN handle) override { log("inReset"); return Base::inReset(handle); }
    mm::MMRESULT inStop(mm::HMIDIIN handle) override { log("inStop"); return Base::inStop(handle); }
    mm::MMRESULT inClose(mm::HMIDIIN handle) override;

    mm::MMRESULT inConnectThru(mm::HMIDIIN input, mm::HMIDIOUT output, const ThruRule* rule) override
        { log("inConnectThru"); return Base::inConnectThru(input, output, rule); }
    mm::MMRESULT outOpen(mm::HMIDIOUT* handle, quint32 deviceId, mm::HANDLE event) override
        { log("outOpen"); return Base::outOpen(handle, deviceId, event); }
    mm::MMRESULT outShortMsg(mm::HMIDIOUT handle, quint32 packed, int length) override
        { log("outShortMsg"); return Base::outShortMsg(handle, packed, length); }
    mm::MMRESULT outClose(mm::HMIDIOUT handle) override { log("outClose"); return Base::outClose(handle); }

    mm::HANDLE createEvent() override;
    bool closeHandle(mm::HANDLE event) override;

private:
    using Base = SystemMidiDevices;
    // The backends for the driver, and where the virtual one among them is.
    struct Backends {
        std::vector<std::unique_ptr<MidiBackend>> owned;
        VirtualMidiBackend* virtualBackend = nullptr;
    };
    static Backends makeBackends();
    VirtualMidiDevices(Backends backends, size_t ringCapacity);
    void log(const char* operation);

    VirtualMidiBackend& m_backend; // owned by the driver
    mutable std::mutex m_mutex;    // guards the log, which tests may read from any thread
    QStringList m_calls;
    std::map<quint32, mm::HMIDIIN> m_openInputs; // device id -> handle of its last open
    int m_liveEvents = 0;
};
