// SPDX-License-Identifier: GPL-3.0-or-later
// A MIDI API made up by a test: its devices, scripted input on any thread, captured output.
#pragma once

#include "devices/MidiBackend.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

// Sits under the production driver as any real API does. A port's key is its position in the
// list, so the driver's device id of a port is its position here.
class VirtualMidiBackend : public MidiBackend {
public:
    // Devices are listed in the order they are added; an empty name reads as unreadable.
    void addInputDevice(const QString& name);
    void addOutputDevice(const QString& name);
    // A refused device cannot be opened.
    void setInputRefused(quint32 deviceId, bool refused);
    void setOutputRefused(quint32 deviceId, bool refused);
    // A full output refuses what it is sent and echoed.
    void setOutputFull(quint32 deviceId, bool full);

    // Any thread: one event's bytes arriving at every open input of device `deviceId`.
    // It arrives at the clock's time now, or at `arrivalUs` on that clock.
    void sendInput(quint32 deviceId, const std::vector<unsigned char>& bytes);
    void sendInput(quint32 deviceId, const std::vector<unsigned char>& bytes, quint64 arrivalUs);
    // Any thread: the inputs' clock, what their clockUs() answers.
    void setClockUs(quint64 nowUs) { m_clockUs = nowUs; }
    // Any thread: the API loses the device's open inputs for good, as when its server stops.
    void loseInput(quint32 deviceId, InputLoss why = InputLoss::ServerStopped);
    // Any thread: the server skipped `count` periods.
    void addXruns(quint64 count) { m_xruns += count; }
    // Any thread: the API took away `count` connections from an output of ours to an input of ours.
    void addCutLoops(quint64 count) { m_cutLoops += count; }

    // How many times the driver asked for either list of ports.
    int listings() const { return m_listings.load(); }

    // The bytes each send and echo put on the wire of output device `deviceId`, in order.
    QList<QByteArray> sentTo(quint32 deviceId) const;

    std::vector<MidiPortInfo> inputPorts() override;
    std::vector<MidiPortInfo> outputPorts() override;
    std::unique_ptr<MidiInputPort> openInput(const MidiPortInfo& port, MidiInputSink& sink) override;
    std::unique_ptr<MidiOutputPort> openOutput(const MidiPortInfo& port) override;
    quint64 xrunCount() override { return m_xruns.load(); }
    quint64 cutLoopCount() override { return m_cutLoops.load(); }

private:
    class InputPort;
    class OutputPort;
    struct Device {
        QString name;
        bool refused = false;
    };

    static std::vector<MidiPortInfo> list(const std::vector<Device>& devices);
    static quint32 deviceOf(const MidiPortInfo& port);

    // Guards what scripted input, the driver and the test's questions share; held while a sink
    // takes an event, so a closed input's sink is never fed again.
    mutable std::mutex m_mutex;
    std::atomic<quint64> m_clockUs{0};
    std::vector<Device> m_inputs;
    std::vector<Device> m_outputs;
    std::multimap<quint32, MidiInputSink*> m_openInputs; // device id -> sink
    // The wire: echoes come while m_mutex is held by the input that delivers.
    mutable std::mutex m_wireMutex;
    std::map<quint32, QList<QByteArray>> m_sent;
    std::map<quint32, bool> m_full;
    std::atomic<quint64> m_xruns{0};
    std::atomic<quint64> m_cutLoops{0};
    std::atomic<int> m_listings{0};
};
