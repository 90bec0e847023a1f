// SPDX-License-Identifier: GPL-3.0-or-later
// JACK clients of a test's own, in its process: one plays scripted events, cycle by cycle, one
// records what reaches it, one counts the periods the server skips.
#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

using MidiEvent = std::vector<unsigned char>;

class JackEventPlayer {
public:
    explicit JackEventPlayer(const char* name);
    ~JackEventPlayer();
    JackEventPlayer(const JackEventPlayer&) = delete;
    JackEventPlayer& operator=(const JackEventPlayer&) = delete;

    bool ready() const { return m_port != nullptr; }
    QString portName() const;
    // Plays the events of one entry per process cycle, from the next cycle in which its port is
    // connected on, `spacing` frames apart within a cycle.
    void play(std::vector<std::vector<MidiEvent>> cycles, unsigned spacing = 1);
    bool done() const;
    // Once done(): the frame time at which each event was played, in order.
    std::vector<unsigned> frames() const;

private:
    static int process(unsigned frames, void* self);

    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    // What one play() asked for; the process callback's alone to advance.
    struct Script {
        std::vector<std::vector<MidiEvent>> cycles;
        unsigned spacing = 1;
        std::vector<unsigned> frames; // the process callback's until done()
        size_t played = 0;
        std::atomic<size_t> next{0};
    };
    // Every script stays until the player goes: the process callback may still hold the last one.
    std::vector<std::unique_ptr<Script>> m_scripts;
    std::atomic<Script*> m_script{nullptr};
};

class JackEventRecorder {
public:
    explicit JackEventRecorder(const char* name);
    ~JackEventRecorder();
    JackEventRecorder(const JackEventRecorder&) = delete;
    JackEventRecorder& operator=(const JackEventRecorder&) = delete;

    bool ready() const { return m_port != nullptr; }
    QString portName() const;
    std::vector<MidiEvent> events() const;
    // The frame time at which each event arrived, in order.
    std::vector<unsigned> frames() const;
    size_t count() const;
    void clear();

private:
    static int process(unsigned frames, void* self);

    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    mutable std::mutex m_mutex; // a test's client: it may wait, the monitor's may not
    std::vector<MidiEvent> m_events;
    std::vector<unsigned> m_frames;
};

// Hears of the periods the server skips (xruns), as every client does: a witness for a test whose
// monitor has no input open to count them.
class JackXrunCounter {
public:
    explicit JackXrunCounter(const char* name);
    ~JackXrunCounter();
    JackXrunCounter(const JackXrunCounter&) = delete;
    JackXrunCounter& operator=(const JackXrunCounter&) = delete;

    bool ready() const { return m_ready; }
    unsigned long long count() const { return m_count.load(); }

private:
    static int xrun(void* self);

    jack_client_t* m_client = nullptr;
    bool m_ready = false;
    std::atomic<unsigned long long> m_count{0};
};
