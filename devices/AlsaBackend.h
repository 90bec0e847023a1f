// SPDX-License-Identifier: GPL-3.0-or-later
// The ALSA sequencer driver, on alsa-lib itself: one client of ours lists the sequencer's ports
// and carries the ports we open; its input thread only decodes and copies.
#pragma once

#include "devices/MidiBackend.h"

#include <memory>
#include <string>

class AlsaSequencerClient;

// Our client appears to other programs as ClientName, with the ports "input" and "output" while
// they are open. Without a sequencer the lists are empty, and the next listing tries again.
//
// A port is listed as "<port name> <client>:<port>", followed by " (<client name>)" unless the
// port's name already starts with its client's: the 32 characters a list shows keep what tells
// two ports apart. Through ports (the kernel's "Midi Through", which sends out whatever it
// receives) come after every other port, so that a first start picks a device; an output on the
// very through port the input listens to is refused, since it would loop.
class AlsaBackend : public MidiBackend {
public:
    static constexpr const char* ClientName = "DA ZIDA Vevuzav";

    // `inputPool`: events the sequencer may queue for us before it drops them.
    explicit AlsaBackend(int inputPool = 2000);
    ~AlsaBackend() override;
    AlsaBackend(const AlsaBackend&) = delete;
    AlsaBackend& operator=(const AlsaBackend&) = delete;

    std::vector<MidiPortInfo> inputPorts() override;
    std::vector<MidiPortInfo> outputPorts() override;
    std::unique_ptr<MidiInputPort> openInput(const MidiPortInfo& port, MidiInputSink& sink) override;
    std::unique_ptr<MidiOutputPort> openOutput(const MidiPortInfo& port) override;
    quint64 droppedInputCount() override;
    quint64 cutLoopCount() override;

    // Our client's number on the sequencer; -1 while there is none.
    int clientId();

private:
    class InputPort;
    class OutputPort;

    AlsaSequencerClient* client();
    std::vector<MidiPortInfo> ports(unsigned int capabilities);

    int m_inputPool;
    std::unique_ptr<AlsaSequencerClient> m_client;
    // The through ports our open inputs listen to, by key: an output there would loop.
    std::vector<std::string> m_listenedThroughPorts;
};
