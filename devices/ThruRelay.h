// SPDX-License-Identifier: GPL-3.0-or-later
// Carries thru echoes from an input callback that must not send (WinMM's) to a thread of ours
// that sends them.
#pragma once

#include "devices/ByteRing.h"

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <thread>

// WinMM allows its input callback only a few calls; setting an event is one of them, sending
// MIDI is not. post() copies the echo into a ring and sets the event; the relay's thread wakes,
// sends what waits in order, and sleeps again.
class ThruRelay {
public:
    // `send` runs on the relay's thread; false counts the echo as lost.
    explicit ThruRelay(std::function<bool(const unsigned char* bytes, size_t size)> send);
    ~ThruRelay();
    ThruRelay(const ThruRelay&) = delete;
    ThruRelay& operator=(const ThruRelay&) = delete;

    // The input callback's thread, one at a time: never blocks, locks or allocates; false when
    // the ring has no room.
    bool post(const unsigned char* bytes, size_t size);
    // Any thread: echoes that were posted but that `send` refused.
    quint64 lost() const { return m_lost.load(std::memory_order_relaxed); }

private:
    void run();
    void wake();
    void waitForWake();

    std::function<bool(const unsigned char*, size_t)> m_send;
    ByteRing m_ring;
    std::atomic<bool> m_stopping{false};
    // Raised by the post that wakes the relay: a stream of posts sets the event once.
    std::atomic<bool> m_woken{false};
    std::atomic<quint64> m_lost{0};
    void* m_event = nullptr; // the wake: an event object on Windows, a semaphore elsewhere
    std::thread m_thread; // last: started once the rest is in place
};
