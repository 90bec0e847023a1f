// SPDX-License-Identifier: GPL-3.0-or-later
// A JACK client of the test's own with one MIDI output port that plays the messages it is given.
#pragma once

#include <QString>

#include <atomic>
#include <vector>

#include <jack/jack.h>

class JackMessageSource {
public:
    // Opens the client `clientName` on the default server (never starts one) and activates it.
    explicit JackMessageSource(const char* clientName);
    ~JackMessageSource();
    JackMessageSource(const JackMessageSource&) = delete;
    JackMessageSource& operator=(const JackMessageSource&) = delete;

    bool ready() const { return m_client && m_port; }
    QString portName() const;

    // Plays the messages in the next cycle, in order, one event each, bytes exactly as given
    // (system exclusive, lone data bytes and undefined bytes too). Not again before they went.
    void play(std::vector<std::vector<unsigned char>> messages);
    bool played() const { return !m_due.load(std::memory_order_acquire); }

private:
    static int process(jack_nframes_t frames, void* self);

    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    std::vector<std::vector<unsigned char>> m_messages;
    std::atomic<bool> m_due{false};
};
