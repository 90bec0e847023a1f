// SPDX-License-Identifier: GPL-3.0-or-later
// A scriptable MIDI driver for tests: devices made up by the test, scripted input through the
// same notification path as the real driver, captured output and a log of every call.
#pragma once

#include "devices/MidiDevices.h"
#include "devices/MidiInputHub.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <vector>

class VirtualMidiDevices : public MidiDevices {
public:
    // Each open input hands over through rings with room for `ringCapacity` messages.
    explicit VirtualMidiDevices(size_t ringCapacity = InputRings::RecordCapacity);

    // Devices are listed in the order they are added; an empty name reads as unreadable.
    void addInputDevice(const QString& name);
    void addOutputDevice(const QString& name);
    void setInputRefused(quint32 deviceId, bool refused);
    void setOutputRefused(quint32 deviceId, bool refused);

    // Any thread: the bytes of one event arriving at input device `deviceId`, as a driver
    // thread hands them over. Dropped when the device is not open.
    void sendInput(quint32 deviceId, const std::vector<unsigned char>& message);
    // Any thread: the input's API loses it for good, by default as when its server stops.
    void loseInput(quint32 deviceId, InputLoss why = InputLoss::ServerStopped);
    // A full output refuses what it is sent, and counts it lost.
    void setOutputFull(quint32 deviceId, bool full);
    // Any thread: the server skipped `count` periods.
    void addXruns(quint64 count) { m_xruns += count; }

    // The bytes each outShortMsg put on the wire of output device `deviceId`, in order.
    QList<QByteArray> sentTo(quint32 deviceId) const;
    // Every call of the layer by operation name ("inOpen", "outClose", "closeHandle", ...).
    QStringList calls() const;
    int callCount(const QString& operation) const;
    void clearCalls();
    // Buffers queued at the open input `deviceId`; 0 when it is closed.
    int queuedBuffers(quint32 deviceId) const;
    int liveEvents() const;

    quint32 inGetNumDevs() override;
    QString inGetDevName(quint32 deviceId) override;
    QString inGetDevFullName(quint32 deviceId) override;
    quint32 outGetNumDevs() override;
    QString outGetDevName(quint32 deviceId) override;
    QString outGetDevFullName(quint32 deviceId) override;

    mm::MMRESULT inOpen(mm::HMIDIIN* handle, quint32 deviceId, QObject* callback) override;
    mm::MMRESULT inPrepareHeader(mm::HMIDIIN handle, mm::MIDIHDR* header, quint32 size) override;
    mm::MMRESULT inUnprepareHeader(mm::HMIDIIN handle, mm::MIDIHDR* header, quint32 size) override;
    mm::MMRESULT inAddBuffer(mm::HMIDIIN handle, mm::MIDIHDR* header, quint32 size) override;
    mm::MMRESULT inStart(mm::HMIDIIN handle) override;
    mm::MMRESULT inReset(mm::HMIDIIN handle) override;
    mm::MMRESULT inStop(mm::HMIDIIN handle) override;
    mm::MMRESULT inClose(mm::HMIDIIN handle) override;

    mm::MMRESULT outOpen(mm::HMIDIOUT* handle, quint32 deviceId, mm::HANDLE event) override;
    mm::MMRESULT outShortMsg(mm::HMIDIOUT handle, quint32 packed, int length) override;
    mm::MMRESULT outClose(mm::HMIDIOUT handle) override;

    quint64 inLostCount() override;
    quint64 outLostCount() override;
    quint64 xrunCount() override;

    mm::HANDLE createEvent() override;
    bool closeHandle(mm::HANDLE event) override;

private:
    struct Device {
        QString name;
        bool refused = false;
        bool full = false;
    };
    struct OpenInput {
        mm::HMIDIIN handle{};
        MidiInputSink* sink = nullptr;
    };

    void log(const char* operation);

    MidiInputHub m_hub;
    mutable std::mutex m_mutex; // guards what scripted input and the test's questions share
    std::vector<Device> m_inputs;
    std::vector<Device> m_outputs;
    std::map<quint32, OpenInput> m_openInputs;        // device id -> handle and sink
    std::map<quintptr, quint32> m_openOutputs;        // handle -> device id
    std::map<quint32, QList<QByteArray>> m_sent;
    std::set<quintptr> m_events;
    quintptr m_lastHandle = 0;
    quint64 m_outLost = 0;
    std::atomic<quint64> m_xruns{0};
    QStringList m_calls;
};
