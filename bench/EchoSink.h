// SPDX-License-Identifier: GPL-3.0-or-later
// A JACK client of the benches' own ("bench_sink:in") that counts the MIDI events it receives: the
// far end of the monitor's thru.
#pragma once

#include <jack/jack.h>

#include <atomic>

class EchoSink {
public:
    EchoSink();
    ~EchoSink();
    EchoSink(const EchoSink&) = delete;
    EchoSink& operator=(const EchoSink&) = delete;

    bool active() const { return m_active; }
    long received() const { return m_received.load(std::memory_order_acquire); }

private:
    static int process(jack_nframes_t frames, void* self);

    jack_client_t* m_client = nullptr;
    jack_port_t* m_in = nullptr;
    bool m_active = false;
    std::atomic<long> m_received{0};
};
