// SPDX-License-Identifier: GPL-3.0-or-later
// Our one client of the ALSA sequencer: its handle for the UI thread, and the input thread that
// reads every event delivered to it and hands each input's bytes to that input's sink.
#pragma once

#include "devices/MidiBackend.h"

#include <alsa/asoundlib.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

// An input port of ours and what feeds it: the sequencer port it listens to, and its sink.
struct AlsaInputRoute {
    int port;           // our port's number
    snd_seq_addr_t source;
    MidiInputSink* sink;
    bool lostTold = false; // the input thread's alone: the sink hears of a loss once
};

// Made on the UI thread, which alone uses handle() for listing, ports and output; the input
// thread alone reads events. Nothing on the input thread locks, allocates or prints.
class AlsaSequencerClient {
public:
    // Open inputs at a time; the monitor opens one.
    static constexpr size_t RouteCount = 8;
    // Events the sequencer queues for us before it must drop: its most (the default is 200).
    static constexpr int InputPool = 2000;

    // Null when there is no sequencer (no /dev/snd/seq, no access).
    static std::unique_ptr<AlsaSequencerClient> open(const char* name, int inputPool = InputPool);
    ~AlsaSequencerClient();
    AlsaSequencerClient(const AlsaSequencerClient&) = delete;
    AlsaSequencerClient& operator=(const AlsaSequencerClient&) = delete;

    snd_seq_t* handle() const { return m_seq; }
    int id() const { return m_id; }

    // The input thread serves the route from now on; false when every slot is taken.
    bool add(AlsaInputRoute* route);
    // Once this returns, the input thread no longer uses the route.
    void remove(AlsaInputRoute* route);

    // Messages the sequencer dropped because we read too slowly (at least what it told us).
    quint64 overrunLostCount() const { return m_overrunLost.load(std::memory_order_relaxed); }
    // Connections from a port of ours to another of ours that someone made and we took away.
    quint64 cutLoopCount() const { return m_cutLoops.load(std::memory_order_relaxed); }

    // The inputs' clock: the monotonic clock, which stamps each event as the input thread reads
    // it (our ports ask the sequencer for no time stamps of its own). Any thread; never waits.
    static quint64 clockUs();

private:
    AlsaSequencerClient(snd_seq_t* seq, snd_midi_event_t* decoder, int wakeFd, int inputPool);
    void run();
    void readAll();
    void route(const snd_seq_event_t& event);
    void announce(const snd_seq_event_t& event);
    void deliver(const AlsaInputRoute& route, const snd_seq_event_t& event);
    bool ours(const snd_seq_addr_t& address) const { return address.client == m_id; }
    bool isOurInput(const snd_seq_addr_t& address) const;

    snd_seq_t* m_seq;
    snd_midi_event_t* m_decoder; // the input thread's alone
    int m_id;
    int m_wakeFd;
    int m_inputPool;
    std::array<std::atomic<AlsaInputRoute*>, RouteCount> m_routes{};
    std::atomic<std::uint64_t> m_passes{0}; // even: outside a pass over the routes
    std::atomic<bool> m_stopping{false};
    std::atomic<quint64> m_overrunLost{0};
    std::atomic<quint64> m_cutLoops{0};
    std::thread m_thread; // last: started once the rest is in place
};
