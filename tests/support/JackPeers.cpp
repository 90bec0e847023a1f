// SPDX-License-Identifier: GPL-3.0-or-later
// JACK clients of a test's own, in its process: one plays scripted events, cycle by cycle, one
// records what reaches it, one counts the periods the server skips.
#include "tests/support/JackPeers.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>

// Runs JACK clients whose callbacks come on JACK's own threads while the test's thread drives and
// reads them. A constructor that cannot open or activate its client leaves the object in place but
// not ready(). The player receives its scripts through an atomic pointer, and the recorder shares
// its lists under a mutex. Both stamp events with the server's frame time, so that what was played
// can be set against what arrived.
JackEventPlayer::JackEventPlayer(const char* name)
{
    m_client = jack_client_open(name, JackNoStartServer, nullptr);
    if (!m_client)
        return;
    m_port = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(m_client, &JackEventPlayer::process, this);
    // Without a port ready() is false; the client stays open until the destructor closes it.
    if (jack_activate(m_client) != 0)
        m_port = nullptr;
}

JackEventPlayer::~JackEventPlayer()
{
    // Closing here ends the callbacks while the scripts they read still exist, since members go
    // only after this body.
    if (m_client)
        jack_client_close(m_client);
}

QString JackEventPlayer::portName() const
{
    return QString::fromUtf8(jack_port_name(m_port));
}

void JackEventPlayer::play(std::vector<std::vector<MidiEvent>> cycles, unsigned spacing)
{
    // A script of its own, published whole: the process callback never sees one being written.
    auto script = std::make_unique<Script>();
    script->cycles = std::move(cycles);
    script->spacing = spacing;
    size_t events = 0;
    for (const auto& cycle : script->cycles)
        events += cycle.size();
    // All slots are made here, so that the process callback only writes by index and never
    // allocates: cycles of 3 and 2 events give five.
    script->frames.assign(events, 0);
    // The release pairs with the acquire in process(), which thus sees the script filled in. The
    // pointer stays good through the move below, which hands over ownership and leaves the Script
    // where it is. A script still playing is dropped at this point, its remaining cycles unplayed.
    m_script.store(script.get(), std::memory_order_release);
    m_scripts.push_back(std::move(script));
}

std::vector<unsigned> JackEventPlayer::frames() const
{
    return done() ? m_script.load()->frames : std::vector<unsigned>{};
}

bool JackEventPlayer::done() const
{
    const Script* script = m_script.load();
    // True as well before the first play() and for a script without cycles.
    return !script || script->next.load() >= script->cycles.size();
}

int JackEventPlayer::process(unsigned frames, void* self)
{
    auto* player = static_cast<JackEventPlayer*>(self);
    void* buffer = jack_port_get_buffer(player->m_port, frames);
    // JACK does not empty an output buffer by itself, so this comes before the early return: a
    // cycle that plays nothing must not send old events again.
    jack_midi_clear_buffer(buffer);
    Script* script = player->m_script.load(std::memory_order_acquire);
    // A connection made just before reaches the graph at some later cycle's start; events of
    // a cycle without it would go nowhere.
    if (!script || script->next.load() >= script->cycles.size() || jack_port_connected(player->m_port) == 0)
        return 0;
    const size_t next = script->next.load();
    // The frame time at which this cycle starts; event times in the buffer are offsets from it.
    const jack_nframes_t first = jack_last_frame_time(player->m_client);
    jack_nframes_t time = 0;
    for (const MidiEvent& event : script->cycles[next]) {
        jack_midi_event_write(buffer, time, event.data(), event.size());
        script->frames[script->played++] = first + time;
        // Offsets must stay inside the period and never go back, but may repeat. With 256 frames
        // and a spacing of 100 they run 0, 100, 200, 255, 255.
        time = std::min<jack_nframes_t>(time + script->spacing, frames - 1);
    }
    // Advanced last: when done() sees the final count, every frame of the script is already
    // written.
    script->next.store(next + 1);
    return 0;
}

JackEventRecorder::JackEventRecorder(const char* name)
{
    m_client = jack_client_open(name, JackNoStartServer, nullptr);
    if (!m_client)
        return;
    m_port = jack_port_register(m_client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(m_client, &JackEventRecorder::process, this);
    if (jack_activate(m_client) != 0)
        m_port = nullptr;
}

JackEventRecorder::~JackEventRecorder()
{
    if (m_client)
        jack_client_close(m_client);
}

QString JackEventRecorder::portName() const
{
    return QString::fromUtf8(jack_port_name(m_port));
}

std::vector<MidiEvent> JackEventRecorder::events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

// Locks apart from events(), so an event arriving between the two calls can make this list the
// longer one.
std::vector<unsigned> JackEventRecorder::frames() const
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}

size_t JackEventRecorder::count() const
{
    std::lock_guard lock(m_mutex);
    return m_events.size();
}

void JackEventRecorder::clear()
{
    std::lock_guard lock(m_mutex);
    m_events.clear();
    m_frames.clear();
}

int JackEventRecorder::process(unsigned frames, void* self)
{
    auto* recorder = static_cast<JackEventRecorder*>(self);
    void* buffer = jack_port_get_buffer(recorder->m_port, frames);
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    const jack_nframes_t first = jack_last_frame_time(recorder->m_client);
    // Held for the whole cycle, so that a reader finds all of its events or none, and both lists
    // equally long.
    std::lock_guard lock(recorder->m_mutex);
    for (jack_nframes_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) == 0) {
            // Copied, because the event's bytes lie in JACK's buffer and last only for this cycle.
            recorder->m_events.emplace_back(event.buffer, event.buffer + event.size);
            recorder->m_frames.push_back(first + event.time);
        }
    }
    return 0;
}

JackXrunCounter::JackXrunCounter(const char* name)
{
    m_client = jack_client_open(name, JackNoStartServer, nullptr);
    if (!m_client)
        return;
    jack_set_xrun_callback(m_client, &JackXrunCounter::xrun, this);
    m_ready = jack_activate(m_client) == 0;
}

JackXrunCounter::~JackXrunCounter()
{
    if (m_client)
        jack_client_close(m_client);
}

int JackXrunCounter::xrun(void* self)
{
    // Atomic, since JACK calls this on a thread of its own while the test reads count().
    static_cast<JackXrunCounter*>(self)->m_count.fetch_add(1);
    return 0;
}
