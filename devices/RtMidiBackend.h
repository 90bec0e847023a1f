// SPDX-License-Identifier: GPL-3.0-or-later
// One MIDI API through RtMidi: the ALSA sequencer or WinMM.
#pragma once

#include "devices/MidiBackend.h"
#include "devices/PortEnumeration.h"
#include "devices/RtMidiApi.h"

#include <memory>

class RtMidiBackend : public MidiBackend {
public:
    // Lists through RtMidi clients that live as long as the backend.
    explicit RtMidiBackend(RtMidiApi api);
    // Lists what `enumeration` reports; opens through RtMidi.
    RtMidiBackend(RtMidiApi api, std::unique_ptr<PortEnumeration> enumeration);
    ~RtMidiBackend() override;

    std::vector<MidiPortInfo> inputPorts() override;
    std::vector<MidiPortInfo> outputPorts() override;
    std::unique_ptr<MidiInputPort> openInput(const MidiPortInfo& port, MidiInputSink& sink) override;
    std::unique_ptr<MidiOutputPort> openOutput(const MidiPortInfo& port) override;

private:
    RtMidiApi m_api;
    std::unique_ptr<PortEnumeration> m_enumeration;
};
