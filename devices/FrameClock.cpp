// SPDX-License-Identifier: GPL-3.0-or-later
// The arrival clock of a server that counts frames: a frame count in microseconds, right across
// changes of the rate.
#include "devices/FrameClock.h"

namespace {
quint64 framesToUs(quint64 frames, quint32 rate)
{
    return rate == 0 ? 0 : frames / rate * 1'000'000 + frames % rate * 1'000'000 / rate;
}
}

quint64 FrameClock::us(quint64 frame) const
{
    for (;;) {
        const quint32 version = m_version.load(std::memory_order_acquire);
        const quint64 baseFrame = m_baseFrame.load(std::memory_order_relaxed);
        const quint64 baseUs = m_baseUs.load(std::memory_order_relaxed);
        const quint32 rate = m_rate.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (version % 2 == 0 && m_version.load(std::memory_order_relaxed) == version)
            return baseUs + framesToUs(frame > baseFrame ? frame - baseFrame : 0, rate);
    }
}

void FrameClock::setRate(quint32 rate, quint64 frame)
{
    const quint64 reached = us(frame);
    const quint32 version = m_version.load(std::memory_order_relaxed);
    m_version.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    m_baseFrame.store(frame, std::memory_order_relaxed);
    m_baseUs.store(reached, std::memory_order_relaxed);
    m_rate.store(rate, std::memory_order_relaxed);
    m_version.store(version + 2, std::memory_order_release);
}
