// SPDX-License-Identifier: GPL-3.0-or-later
// WinMM through RtMidi, on Windows only.
#pragma once

#include "devices/MidiBackend.h"

#include <memory>

// Lists MIDI ports and opens them, handing each opened port to the caller as an object it owns, or
// null on failure; listing goes through clients that Listers keeps between calls.
class RtMidiBackend : public MidiBackend {
public:
    RtMidiBackend();
    ~RtMidiBackend() override;

    std::vector<MidiPortInfo> inputPorts() override;
    std::vector<MidiPortInfo> outputPorts() override;
    std::unique_ptr<MidiInputPort> openInput(const MidiPortInfo& port, MidiInputSink& sink) override;
    std::unique_ptr<MidiOutputPort> openOutput(const MidiPortInfo& port) override;

private:
    class Listers;
    std::unique_ptr<Listers> m_listers;
};
