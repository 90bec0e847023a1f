// SPDX-License-Identifier: GPL-3.0-or-later
// Making WinMM clients through RtMidi that report errors to us instead of printing or throwing them.
#pragma once

#include <RtMidi.h>

#include <memory>
#include <string>

struct RtMidiErrorRecord {
    bool failed = false;
};

inline void recordRtMidiError(RtMidiError::Type type, const std::string&, void* record)
{
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING)
        static_cast<RtMidiErrorRecord*>(record)->failed = true;
}

// Null when WinMM cannot make a client.
template <class Client>
std::unique_ptr<Client> makeRtMidiClient(const std::string& clientName, RtMidiErrorRecord& errors)
{
    try {
        auto client = std::make_unique<Client>(RtMidi::WINDOWS_MM, clientName);
        client->setErrorCallback(&recordRtMidiError, &errors);
        return client;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}
