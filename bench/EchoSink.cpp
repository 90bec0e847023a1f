// SPDX-License-Identifier: GPL-3.0-or-later
// A JACK client of the benches' own ("bench_sink:in") that counts the MIDI events it receives: the
// far end of the monitor's thru.
#include "bench/EchoSink.h"

#include <jack/midiport.h>

EchoSink::EchoSink()
{
    m_client = jack_client_open("bench_sink", JackNoStartServer, nullptr);
    if (!m_client)
        return;
    m_in = jack_port_register(m_client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(m_client, &EchoSink::process, this);
    m_active = m_in && jack_activate(m_client) == 0;
}

EchoSink::~EchoSink()
{
    if (m_client)
        jack_client_close(m_client);
}

int EchoSink::process(jack_nframes_t frames, void* self)
{
    auto* sink = static_cast<EchoSink*>(self);
    sink->m_received.fetch_add(jack_midi_get_event_count(jack_port_get_buffer(sink->m_in, frames)),
                               std::memory_order_release);
    return 0;
}
