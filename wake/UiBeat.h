// SPDX-License-Identifier: GPL-3.0-or-later
// The UI thread's one clock while input flows: the beats of the wake, which the list and the
// status fields follow instead of timers of their own.
#pragma once

#include <QObject>

// UI thread only. A beat runs from the first wake after a quiet spell until a beat passes with
// nothing to take; beat() comes after each beat's input was taken, and once more as beats stop.
class UiBeat : public QObject {
    Q_OBJECT

public:
    // Whether beats run now: a follower that waits for the next one is not left waiting.
    bool running() const { return m_running; }

    // The wake's: beats start, one ends with its input taken, beats stop.
    void start() { m_running = true; }
    void tick() { emit beat(); }
    void stop()
    {
        m_running = false;
        emit beat();
    }

signals:
    void beat();

private:
    bool m_running = false;
};
