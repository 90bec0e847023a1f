// SPDX-License-Identifier: GPL-3.0-or-later
// A JACK client of the test's own with one MIDI output port that plays the messages it is given.
#include "tests/support/JackMessageSource.h"

#include <jack/midiport.h>

#include <algorithm>

JackMessageSource::JackMessageSource(const char* clientName)
{
    m_client = jack_client_open(clientName, JackNoStartServer, nullptr);
    if (!m_client)
        return;
    m_port = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(m_client, &JackMessageSource::process, this);
    jack_activate(m_client);
}

JackMessageSource::~JackMessageSource()
{
    if (m_client)
        jack_client_close(m_client);
}

QString JackMessageSource::portName() const
{
    return QString::fromUtf8(jack_port_name(m_port));
}

void JackMessageSource::play(std::vector<std::vector<unsigned char>> messages)
{
    m_messages = std::move(messages);
    m_due.store(true, std::memory_order_release);
}

int JackMessageSource::process(jack_nframes_t frames, void* self)
{
    auto* source = static_cast<JackMessageSource*>(self);
    void* buffer = jack_port_get_buffer(source->m_port, frames);
    jack_midi_clear_buffer(buffer);
    if (!source->m_due.load(std::memory_order_acquire))
        return 0;
    // One frame apart, so that every message keeps its own event and its place.
    jack_nframes_t time = 0;
    for (const std::vector<unsigned char>& message : source->m_messages)
        jack_midi_event_write(buffer, std::min(time++, frames - 1), message.data(), message.size());
    source->m_due.store(false, std::memory_order_release);
    return 0;
}
