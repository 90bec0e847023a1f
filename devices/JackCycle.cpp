// SPDX-License-Identifier: GPL-3.0-or-later
// Runs on JACK's realtime thread: each process cycle reads the inputs, echoes thru at each event's frame, sends what waits.
#include "devices/JackCycle.h"

#include <jack/midiport.h>

#include <chrono>
#include <thread>

namespace {
// The cycle whose inputs this thread is reading now, if any: an echo on it goes into that cycle.
thread_local const JackCycle* t_reading = nullptr;

// Publishes `route` in the first free slot; false when every slot is taken.
template <class Route>
bool publish(std::array<std::atomic<Route*>, JackCycle::RouteCount>& table, Route* route)
{
    for (auto& slot : table) {
        Route* none = nullptr;
        if (slot.compare_exchange_strong(none, route))
            return true;
    }
    return false;
}

template <class Route>
void withdraw(std::array<std::atomic<Route*>, JackCycle::RouteCount>& table, Route* route)
{
    for (auto& slot : table) {
        Route* expected = route;
        slot.compare_exchange_strong(expected, nullptr);
    }
}
}

JackCycle::JackCycle(jack_client_t* client, jack_nframes_t rate) : m_client(client), m_newRate(rate)
{
    m_clock.setRate(rate, 0);
}

int JackCycle::process(jack_nframes_t frames, void* self)
{
    auto* cycle = static_cast<JackCycle*>(self);
    cycle->m_entered.fetch_add(1);
    const quint64 first = cycle->nextCycleFrame(jack_last_frame_time(cycle->m_client));
    if (const quint32 rate = cycle->m_newRate.load(std::memory_order_relaxed); rate != cycle->m_clock.rate())
        cycle->m_clock.setRate(rate, first);
    // The outputs are cleared first; what waited goes at the cycle's start, each echo after it
    // at the frame its message came at.
    for (auto& slot : cycle->m_outputs) {
        if (JackOutputRoute* route = slot.load(std::memory_order_acquire)) {
            route->cycleBuffer = jack_port_get_buffer(route->port, frames);
            jack_midi_clear_buffer(route->cycleBuffer);
            sendWaiting(route->sends, route->cycleBuffer);
            sendWaiting(route->relayed, route->cycleBuffer);
        }
    }
    t_reading = cycle;
    for (auto& slot : cycle->m_inputs) {
        if (JackInputRoute* route = slot.load(std::memory_order_acquire))
            cycle->receive(*route, frames, first);
    }
    t_reading = nullptr;
    for (auto& slot : cycle->m_outputs) {
        if (JackOutputRoute* route = slot.load(std::memory_order_acquire))
            route->cycleBuffer = nullptr;
    }
    cycle->m_left.fetch_add(1);
    return 0;
}

int JackCycle::rateChanged(jack_nframes_t rate, void* self)
{
    static_cast<JackCycle*>(self)->m_newRate.store(rate, std::memory_order_relaxed);
    return 0;
}

quint64 JackCycle::clockUs(bool serverGone) const
{
    const quint64 cycle = m_cycleFrame.load(std::memory_order_acquire);
    if (serverGone)
        return m_clock.us(cycle);
    // The estimate may lie a little before the cycle last seen, while that cycle is starting.
    const auto sinceCycle = qint32(jack_frame_time(m_client) - jack_nframes_t(cycle));
    return m_clock.us(cycle + quint64(qint64(sinceCycle)));
}

bool JackCycle::add(JackInputRoute* route)
{
    return publish(m_inputs, route);
}

bool JackCycle::add(JackOutputRoute* route)
{
    return publish(m_outputs, route);
}

void JackCycle::remove(JackInputRoute* route)
{
    withdraw(m_inputs, route);
    waitForCallbacks();
}

void JackCycle::remove(JackOutputRoute* route)
{
    withdraw(m_outputs, route);
    waitForCallbacks();
}

bool JackCycle::listening() const
{
    for (const auto& slot : m_inputs) {
        if (slot.load() != nullptr)
            return true;
    }
    return false;
}

bool JackCycle::reading() const
{
    return t_reading == this;
}

bool JackCycle::echoInCycle(JackOutputRoute& route, const unsigned char* bytes, size_t size) const
{
    return route.cycleBuffer && jack_midi_event_write(route.cycleBuffer, m_eventFrame, bytes, size) == 0;
}

void JackCycle::tellInputsLost()
{
    m_entered.fetch_add(1);
    for (auto& slot : m_inputs) {
        if (JackInputRoute* route = slot.load(std::memory_order_acquire))
            route->sink->lost(InputLoss::ServerStopped);
    }
    m_left.fetch_add(1);
}

quint64 JackCycle::nextCycleFrame(jack_nframes_t first)
{
    const quint64 last = m_cycleFrame.load(std::memory_order_relaxed);
    const quint64 cycle = last + jack_nframes_t(first - jack_nframes_t(last));
    m_cycleFrame.store(cycle, std::memory_order_release);
    return cycle;
}

// Each event arrives at its own frame: the cycle's first frame plus the event's offset.
void JackCycle::receive(const JackInputRoute& route, jack_nframes_t frames, quint64 cycle)
{
    void* buffer = jack_port_get_buffer(route.port, frames);
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0)
            continue;
        m_eventFrame = event.time;
        route.sink->receive(event.buffer, event.size, m_clock.us(cycle + event.time));
    }
}

void JackCycle::sendWaiting(jack_ringbuffer_t* ring, void* buffer)
{
    unsigned char length = 0;
    while (jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&length), 1) == 1
           && jack_ringbuffer_read_space(ring) >= size_t(1) + length) {
        // A full period buffer leaves the rest for the next cycle.
        jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, length);
        if (!event)
            return;
        jack_ringbuffer_read_advance(ring, 1);
        jack_ringbuffer_read(ring, reinterpret_cast<char*>(event), length);
    }
}

void JackCycle::waitForCallbacks() const
{
    const std::uint64_t entered = m_entered.load();
    while (m_left.load() < entered)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}
