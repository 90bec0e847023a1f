// SPDX-License-Identifier: GPL-3.0-or-later
// The arrival clock of a server that counts frames: a frame count in microseconds, right across
// changes of the rate.
#pragma once

#include <QtGlobal>

#include <atomic>

// Each rate counts from the time reached when it came in: a rate change never moves a time
// already given. One thread (the one that sees the frames) changes the rate; any thread reads,
// never waiting.
class FrameClock {
public:
    // The frame count `frame`, at or after the last rate change, in microseconds.
    quint64 us(quint64 frame) const;
    // From `frame` on, `rate` frames make a second. Only the thread that counts the frames.
    void setRate(quint32 rate, quint64 frame);
    quint32 rate() const { return m_rate.load(std::memory_order_relaxed); }

private:
    // Odd while setRate() writes: a reader reads again.
    std::atomic<quint32> m_version{0};
    std::atomic<quint64> m_baseFrame{0};
    std::atomic<quint64> m_baseUs{0};
    std::atomic<quint32> m_rate{0};
};
