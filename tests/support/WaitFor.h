// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the event loop until a condition holds or the time is up.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

// True once `done` holds; false when `milliseconds` passed first. Between looks it handles the
// events due, deleteLater's included, and sleeps 0.2 ms, which keeps a bench's timings fine.
template <class Condition>
bool waitFor(Condition done, int milliseconds = 5000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::usleep(200);
    }
    return true;
}
