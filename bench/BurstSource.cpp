// SPDX-License-Identifier: GPL-3.0-or-later
// A JACK client of the benches' own ("bench_source:out") that sends one burst of note messages at a
// time, spread evenly over its periods and evenly within each period.
#include "bench/BurstSource.h"

#include <jack/midiport.h>

// A bench thread asks for a burst with start(), and JACK's process thread carries it out in
// cycle(), one share of the messages per period. The two meet through a request counter: a changed
// value makes cycle() begin again from period zero. Progress comes back through the sent count and
// the finished flag, and seconds() is meaningful once that flag is set.
BurstSource::BurstSource()
{
    m_client = jack_client_open("bench_source", JackNoStartServer, nullptr);
    if (!m_client)
        return;
    m_out = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(m_client, &BurstSource::process, this);
    m_active = m_out && jack_activate(m_client) == 0;
}

BurstSource::~BurstSource()
{
    if (m_client)
        jack_client_close(m_client);
}

double BurstSource::periodsPerSecond() const
{
    return double(jack_get_sample_rate(m_client)) / jack_get_buffer_size(m_client);
}

void BurstSource::start(long messages, long periods)
{
    m_burstMessages = messages;
    m_burstPeriods = periods;
    m_sent = 0;
    m_finished = false;
    // Released last, so the process thread that sees the new number also sees the burst's size and
    // length.
    m_requested.fetch_add(1, std::memory_order_release);
}

double BurstSource::seconds() const
{
    // Both stamps are taken as a period begins, so the last period's own length is added: ten
    // periods span nine gaps plus one.
    return double(m_lastUs - m_firstUs) / 1e6 + 1.0 / periodsPerSecond();
}

int BurstSource::process(jack_nframes_t frames, void* self)
{
    static_cast<BurstSource*>(self)->cycle(frames);
    return 0;
}

void BurstSource::cycle(jack_nframes_t frames)
{
    void* out = jack_port_get_buffer(m_out, frames);
    // JACK wants the buffer cleared every cycle, idle ones included.
    jack_midi_clear_buffer(out);
    const unsigned request = m_requested.load(std::memory_order_acquire);
    if (request != m_served) {
        m_served = request;
        m_period = 0;
        m_due = 0;
    }
    if (m_period >= m_burstPeriods || m_finished.load(std::memory_order_relaxed))
        return;
    if (m_period == 0)
        m_firstUs = jack_get_time();
    m_lastUs = jack_get_time();
    ++m_period;
    // Rounding the running total loses nothing: 10 messages over 4 periods give totals 2, 5, 7,
    // 10.
    const long target = m_burstMessages * m_period / m_burstPeriods;
    const long count = target - m_due;
    m_due = target;
    long written = 0;
    for (long index = 0; index < count; ++index) {
        // Stays below frames and never decreases, as JACK requires.
        const auto time = jack_nframes_t(index * frames / count);
        const unsigned char note[3] = {0x90, static_cast<unsigned char>((m_due + index) & 0x7F), 0x40};
        if (jack_midi_event_write(out, time, note, 3) == 0)
            ++written;
    }
    m_sent.fetch_add(written, std::memory_order_release);
    if (m_period == m_burstPeriods)
        m_finished.store(true, std::memory_order_release);
}
