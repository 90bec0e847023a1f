// SPDX-License-Identifier: GPL-3.0-or-later
// A look a few times a second at what other threads count: on the input's beat while beats run,
// on a timer of its own while none does, never both.
#include "wake/BeatPoll.h"

#include "wake/UiBeat.h"

#include <utility>

BeatPoll::BeatPoll(int intervalMs, std::function<void()> look, const UiBeat* beat, QObject* parent)
    : QObject(parent), m_intervalMs(intervalMs), m_beat(beat), m_look(std::move(look))
{
    connect(&m_timer, &QTimer::timeout, this, &BeatPoll::look);
    if (m_beat)
        connect(m_beat, &UiBeat::beat, this, &BeatPoll::beat);
    m_timer.start(m_intervalMs);
    m_sinceLook.start();
}

void BeatPoll::beat()
{
    if (!m_beat->running()) {
        look();
        m_timer.start(m_intervalMs);
        return;
    }
    // The beats wake the window anyway: the timer would only add wake-ups.
    m_timer.stop();
    if (m_sinceLook.elapsed() >= m_intervalMs)
        look();
}

void BeatPoll::look()
{
    m_sinceLook.start();
    m_look();
}
