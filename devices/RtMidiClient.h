// SPDX-License-Identifier: GPL-3.0-or-later
// Making RtMidi clients that report errors to us instead of printing or throwing them.
#pragma once

#include "devices/RtMidiApi.h"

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

inline RtMidi::Api toRtMidi(RtMidiApi api)
{
    switch (api) {
    case RtMidiApi::AlsaSequencer:
        return RtMidi::LINUX_ALSA;
    case RtMidiApi::WindowsMultimedia:
        return RtMidi::WINDOWS_MM;
    }
    return RtMidi::RTMIDI_DUMMY;
}

// Null when the API cannot make a client (not compiled in, not there).
template <class Client>
std::unique_ptr<Client> makeRtMidiClient(RtMidiApi api, const std::string& clientName, RtMidiErrorRecord& errors)
{
    try {
        auto client = std::make_unique<Client>(toRtMidi(api), clientName);
        client->setErrorCallback(&recordRtMidiError, &errors);
        return client;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}
