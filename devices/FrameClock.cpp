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

// Every access is sequentially consistent: a reader that finds the same even version before and
// after its reads has read one rate's fields whole.
quint64 FrameClock::us(quint64 frame) const
{
    for (;;) {
        const quint32 version = m_version.load();
        const quint64 baseFrame = m_baseFrame.load();
        const quint64 baseUs = m_baseUs.load();
        const quint32 rate = m_rate.load();
        if (version % 2 == 0 && m_version.load() == version)
            return baseUs + framesToUs(frame > baseFrame ? frame - baseFrame : 0, rate);
    }
}

void FrameClock::setRate(quint32 rate, quint64 frame)
{
    const quint64 reached = us(frame);
    const quint32 version = m_version.load();
    m_version.store(version + 1);
    m_baseFrame.store(frame);
    m_baseUs.store(reached);
    m_rate.store(rate);
    m_version.store(version + 2);
}
