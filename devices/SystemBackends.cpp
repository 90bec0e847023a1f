// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI APIs this machine's device lists are built from, in list order.
#include "devices/SystemBackends.h"

#include "devices/RtMidiBackend.h"
#ifdef MONITOR_HAVE_JACK
#include "devices/JackBackend.h"
#endif

std::vector<std::unique_ptr<MidiBackend>> systemMidiBackends()
{
    std::vector<std::unique_ptr<MidiBackend>> backends;
#ifdef _WIN32
    backends.push_back(std::make_unique<RtMidiBackend>(RtMidiApi::WindowsMultimedia));
#else
    backends.push_back(std::make_unique<RtMidiBackend>(RtMidiApi::AlsaSequencer));
#endif
#ifdef MONITOR_HAVE_JACK
    // JACK on libjack itself: RtMidi's JACK side parses on the realtime thread and waits when full.
    backends.push_back(std::make_unique<JackBackend>());
#endif
    return backends;
}
