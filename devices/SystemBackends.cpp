// The MIDI APIs this machine's device lists are built from, in list order.
#include "devices/SystemBackends.h"

#include "devices/RtMidiBackend.h"

std::vector<std::unique_ptr<MidiBackend>> systemMidiBackends()
{
    std::vector<std::unique_ptr<MidiBackend>> backends;
#ifdef _WIN32
    backends.push_back(std::make_unique<RtMidiBackend>(RtMidiApi::WindowsMultimedia));
#else
    backends.push_back(std::make_unique<RtMidiBackend>(RtMidiApi::AlsaSequencer));
    backends.push_back(std::make_unique<RtMidiBackend>(RtMidiApi::Jack));
#endif
    return backends;
}
