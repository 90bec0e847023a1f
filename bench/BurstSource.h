// SPDX-License-Identifier: GPL-3.0-or-later
// A JACK client of the benches' own ("bench_source:out") that sends one burst of note messages at a
// time, spread evenly over its periods and evenly within each period.
#pragma once

#include <jack/jack.h>

#include <atomic>

class BurstSource {
public:
    BurstSource();
    ~BurstSource();
    BurstSource(const BurstSource&) = delete;
    BurstSource& operator=(const BurstSource&) = delete;

    bool active() const { return m_active; }
    jack_client_t* client() const { return m_client; }
    double periodsPerSecond() const;

    // Starts a burst of messages over periods periods.
    void start(long messages, long periods);
    bool finished() const { return m_finished.load(std::memory_order_acquire); }
    // From the start of the burst's first period to the end of its last, by JACK's clock: a loaded
    // machine can stretch a burst, and then its real rate is lower than asked.
    double seconds() const;
    // What JACK took of the burst so far; less than asked when a period's buffer was full.
    long sent() const { return m_sent.load(std::memory_order_acquire); }

private:
    static int process(jack_nframes_t frames, void* self);
    void cycle(jack_nframes_t frames);

    jack_client_t* m_client = nullptr;
    jack_port_t* m_out = nullptr;
    bool m_active = false;
    long m_burstMessages = 0;
    long m_burstPeriods = 1;
    std::atomic<unsigned> m_requested{0};
    std::atomic<long> m_sent{0};
    std::atomic<bool> m_finished{true};
    // The process thread's own.
    unsigned m_served = 0;
    long m_period = 0;
    long m_due = 0;
    jack_time_t m_firstUs = 0;
    jack_time_t m_lastUs = 0;
};
