// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI driver over every MIDI API of the machine, one list per direction in the APIs' order.
#pragma once

#include "devices/MidiBackend.h"
#include "devices/MidiDevices.h"
#include "devices/MidiInputHub.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class SystemMidiDevices : public MidiDevices {
public:
    // Devices are listed backend by backend, in the order given. Each open input hands over
    // through rings of the given sizes (messages, system-exclusive bytes).
    explicit SystemMidiDevices(std::vector<std::unique_ptr<MidiBackend>> backends,
                               size_t recordCapacity = InputRings::RecordCapacity,
                               size_t sysexCapacity = InputRings::SysexCapacity);
    ~SystemMidiDevices() override;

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
    quint64 inClockUs(mm::HMIDIIN handle) override;

    mm::MMRESULT inConnectThru(mm::HMIDIIN input, mm::HMIDIOUT output, const ThruRule* rule) override;

    mm::MMRESULT outOpen(mm::HMIDIOUT* handle, quint32 deviceId, mm::HANDLE event) override;
    mm::MMRESULT outShortMsg(mm::HMIDIOUT handle, quint32 packed, int length) override;
    mm::MMRESULT outClose(mm::HMIDIOUT handle) override;

    DeliveryLosses losses() override;
    const UiBeat& beat() const override { return m_hub.beat(); }

    mm::HANDLE createEvent() override;
    bool closeHandle(mm::HANDLE event) override;

protected:
    const MidiInputHub& hub() const { return m_hub; }

private:
    struct ListedPort {
        MidiBackend* backend;
        MidiPortInfo port;
    };
    // One listing of one direction, read by every question until the next listing.
    struct Snapshot {
        std::vector<MidiPortInfo> (MidiBackend::*read)(); // the direction's listing
        bool taken = false;
        std::vector<ListedPort> ports;
    };
    struct OpenInput;

    // Lists afresh.
    void list(Snapshot& snapshot);
    static const ListedPort* entry(const Snapshot& snapshot, quint32 deviceId);
    // From the last listing; the first question lists.
    QString fullName(Snapshot& snapshot, quint32 deviceId);

    std::vector<std::unique_ptr<MidiBackend>> m_backends;
    Snapshot m_inputList{&MidiBackend::inputPorts, false, {}};
    Snapshot m_outputList{&MidiBackend::outputPorts, false, {}};
    // The hub outlives the ports: they feed it from their own threads until closed.
    MidiInputHub m_hub;
    std::map<quintptr, std::unique_ptr<OpenInput>> m_inputs;
    std::map<quintptr, std::unique_ptr<MidiOutputPort>> m_outputs;
    std::set<quintptr> m_events;
    quintptr m_lastHandle = 0;
    quint64 m_outLost = 0;
    quint64 m_outServerStopped = 0;
};
