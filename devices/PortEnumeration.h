// SPDX-License-Identifier: GPL-3.0-or-later
// What one MIDI API reports when asked for its ports: every port, this program's own included.
#pragma once

#include <set>
#include <string>
#include <vector>

struct EnumeratedPort {
    std::string name;   // the API's name for it, by which it is found again on open
    std::string client; // who made it: the ALSA client number, the JACK client name
};

// The raw listing below a backend, so that a test can script what an API reports.
class PortEnumeration {
public:
    virtual ~PortEnumeration() = default;
    // Ports messages can be read from, and ports they can be sent to, in the API's own order.
    // Empty when the API is not there, without a word.
    virtual std::vector<EnumeratedPort> readablePorts() = 0;
    virtual std::vector<EnumeratedPort> writablePorts() = 0;
    // The clients this process made, in the terms of EnumeratedPort::client.
    virtual std::set<std::string> ownClients() = 0;
};
