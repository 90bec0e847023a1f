// SPDX-License-Identifier: GPL-3.0-or-later
// Port lists an API reports, as the test scripts them: the ports of every client, this
// program's own included, and which clients are this process's.
#pragma once

#include "devices/PortEnumeration.h"

struct ScriptedPorts {
    std::vector<EnumeratedPort> readable;
    std::vector<EnumeratedPort> writable;
    std::set<std::string> own;
    int listings = 0; // readablePorts() and writablePorts() calls
};

// Reports what `ports` holds at each question; the test may change it in between.
class ScriptedPortEnumeration : public PortEnumeration {
public:
    explicit ScriptedPortEnumeration(ScriptedPorts& ports) : m_ports(ports) {}

    std::vector<EnumeratedPort> readablePorts() override
    {
        ++m_ports.listings;
        return m_ports.readable;
    }
    std::vector<EnumeratedPort> writablePorts() override
    {
        ++m_ports.listings;
        return m_ports.writable;
    }
    std::set<std::string> ownClients() override { return m_ports.own; }

private:
    ScriptedPorts& m_ports;
};
