// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI APIs this machine's device lists are built from, in list order.
#include "devices/SystemBackends.h"

#ifdef _WIN32
#include "devices/RtMidiBackend.h"
#endif
#ifdef MONITOR_HAVE_ALSA
#include "devices/AlsaBackend.h"
#endif
#ifdef MONITOR_HAVE_JACK
#include "devices/JackBackend.h"
#endif

std::vector<std::unique_ptr<MidiBackend>> systemMidiBackends()
{
    std::vector<std::unique_ptr<MidiBackend>> backends;
#ifdef _WIN32
    backends.push_back(std::make_unique<RtMidiBackend>());
#endif
#ifdef MONITOR_HAVE_ALSA
    // The ALSA sequencer on alsa-lib itself: RtMidi's ALSA side keeps the sequencer's small
    // default queue, tells an overflow only on stderr and cannot tell a refused send.
    backends.push_back(std::make_unique<AlsaBackend>());
#endif
#ifdef MONITOR_HAVE_JACK
    // JACK on libjack itself: RtMidi's JACK side parses on the realtime thread and waits when full.
    backends.push_back(std::make_unique<JackBackend>());
#endif
    return backends;
}
