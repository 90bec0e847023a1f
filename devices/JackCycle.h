// SPDX-License-Identifier: GPL-3.0-or-later
// Runs on JACK's realtime thread: each process cycle reads the inputs, echoes thru at each event's frame, sends what waits.
#pragma once

#include "devices/FrameClock.h"
#include "devices/MidiBackend.h"

#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <array>
#include <atomic>
#include <cstdint>

struct JackInputRoute {
    jack_port_t* port;
    MidiInputSink* sink;
};

struct JackOutputRoute {
    jack_port_t* port;
    // Length-prefixed messages for the next cycle: the UI thread's sends, and echoes that came on
    // another API's thread. One writer each.
    jack_ringbuffer_t* sends;
    jack_ringbuffer_t* relayed;
    // The realtime thread's alone: the port's buffer while this cycle reads the inputs.
    void* cycleBuffer = nullptr;
};

// process() runs on JACK's realtime thread: no allocation, no lock, no wait, no print. The routes
// are published and withdrawn by the UI thread; clockUs() answers any thread.
class JackCycle {
public:
    // Open ports of one kind at a time.
    static constexpr size_t RouteCount = 8;

    JackCycle(jack_client_t* client, jack_nframes_t rate);

    // JACK's process callback.
    static int process(jack_nframes_t frames, void* self);
    // JACK's rate callback: the next cycle counts its frames at `rate`.
    static int rateChanged(jack_nframes_t rate, void* self);

    // Any thread: the server's frame time now, in microseconds: the clock of the arrival times.
    // `serverGone`: the time of the last cycle, as no estimate can be asked for.
    quint64 clockUs(bool serverGone) const;

    // UI thread. add() is false when every slot is taken; once remove() returns, no callback
    // uses the route any more.
    bool add(JackInputRoute* route);
    bool add(JackOutputRoute* route);
    void remove(JackInputRoute* route);
    void remove(JackOutputRoute* route);
    bool listening() const;

    // Whether the calling thread is this cycle's, reading the inputs.
    bool reading() const;
    // Only while reading(): the echo of the message being read, into `route`'s buffer at the frame
    // the message came at; false when the buffer is full.
    bool echoInCycle(JackOutputRoute& route, const unsigned char* bytes, size_t size) const;

    // The client's thread, once the server went away: every open input hears of it.
    void tellInputsLost();

private:
    quint64 nextCycleFrame(jack_nframes_t first);
    void receive(const JackInputRoute& route, jack_nframes_t frames, quint64 cycle);
    static void sendWaiting(jack_ringbuffer_t* ring, void* buffer);
    // Every callback that started before this call has ended. A callback never waits, so this
    // ends too, also when the server has gone.
    void waitForCallbacks() const;

    jack_client_t* m_client;
    std::array<std::atomic<JackInputRoute*>, RouteCount> m_inputs{};
    std::array<std::atomic<JackOutputRoute*>, RouteCount> m_outputs{};
    std::atomic<std::uint64_t> m_entered{0};
    std::atomic<std::uint64_t> m_left{0};
    // The cycle's first frame, counted on in 64 bits past the 32-bit frame time's wrap (a day at
    // 48 kHz). Only process() writes it.
    std::atomic<quint64> m_cycleFrame{0};
    FrameClock m_clock;
    std::atomic<quint32> m_newRate;
    // The realtime thread's alone: the frame within the cycle of the event being read.
    jack_nframes_t m_eventFrame = 0;
};
