// SPDX-License-Identifier: GPL-3.0-or-later
// The JACK driver, on libjack itself: one client of ours lists the server's MIDI ports and
// carries the ports we open; its process callback only copies bytes.
#pragma once

#include "devices/MidiBackend.h"

#include <memory>

class ServerCalls;

// Our client appears to other programs as ClientName, with the ports "input" and "output"
// while they are open. No server is ever started: without one, the lists are empty, and the
// next listing tries again. When the server stops, every open input's sink is told lost() and
// outputs refuse what they are sent. Every call that waits on the server runs on a thread of its
// own, and the UI thread waits for it at most two seconds: a frozen server fails an open and
// leaves a close to end once it answers again. A connection that someone makes from our output
// to our input is taken away again.
class JackBackend : public MidiBackend {
public:
    static constexpr const char* ClientName = "DA ZIDA Vevuzav";

    JackBackend();
    ~JackBackend() override;
    JackBackend(const JackBackend&) = delete;
    JackBackend& operator=(const JackBackend&) = delete;

    std::vector<MidiPortInfo> inputPorts() override;
    std::vector<MidiPortInfo> outputPorts() override;
    std::unique_ptr<MidiInputPort> openInput(const MidiPortInfo& port, MidiInputSink& sink) override;
    std::unique_ptr<MidiOutputPort> openOutput(const MidiPortInfo& port) override;
    quint64 xrunCount() override;
    quint64 cutLoopCount() override;

private:
    class Connection;
    class InputPort;
    class OutputPort;

    // The client of the server that answers now, made afresh once the last one's server stopped;
    // null when none answers.
    std::shared_ptr<Connection> connection();
    std::vector<MidiPortInfo> ports(unsigned long flags);

    // First: it outlives the clients, which close on its thread.
    std::shared_ptr<ServerCalls> m_calls;
    std::shared_ptr<Connection> m_connection;
    // Those of the clients of servers that stopped.
    quint64 m_pastXruns = 0;
    quint64 m_pastCutLoops = 0;
};
