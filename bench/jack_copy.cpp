// SPDX-License-Identifier: GPL-3.0-or-later
// A JACK client that copies every MIDI event from its input to its output in the same period:
// the floor a thru path is measured against.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Main registers both ports before it activates the client, so Copy, which JACK calls on its own
// thread, finds them set; main then sleeps until a signal handler sets Stopping.
jack_port_t* Input = nullptr;
jack_port_t* Output = nullptr;
volatile std::sig_atomic_t Stopping = 0;

int Copy(jack_nframes_t Frames, void*)
{
    void* In = jack_port_get_buffer(Input, Frames);
    void* Out = jack_port_get_buffer(Output, Frames);
    // Needed each period, even one without input: the buffer is not emptied by itself, and events
    // are written only to a cleared one.
    jack_midi_clear_buffer(Out);
    const jack_nframes_t Count = jack_midi_get_event_count(In);
    for (jack_nframes_t Index = 0; Index < Count; ++Index) {
        jack_midi_event_t Event;
        // Event.time is the frame offset within the period, so an event that came at frame 37
        // leaves at frame 37.
        if (jack_midi_event_get(&Event, In, Index) == 0)
            jack_midi_event_write(Out, Event.time, Event.buffer, Event.size);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* Name = argc > 1 ? argv[1] : "bench_copy";
    // With JackNoStartServer the open fails when no server runs, instead of launching one.
    jack_client_t* Client = jack_client_open(Name, JackNoStartServer, nullptr);
    if (!Client) {
        std::fprintf(stderr, "%s: no JACK server\n", Name);
        return 1;
    }
    Input = jack_port_register(Client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    Output = jack_port_register(Client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(Client, &Copy, nullptr);
    std::signal(SIGTERM, [](int) { Stopping = 1; });
    std::signal(SIGINT, [](int) { Stopping = 1; });
    if (!Input || !Output || jack_activate(Client) != 0)
        return 1;
    while (!Stopping)
        pause();
    jack_client_close(Client);
    return 0;
}
