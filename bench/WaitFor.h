// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the event loop until a condition holds or the time is up.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

template <class Condition>
bool WaitFor(Condition Done, int Milliseconds)
{
    const QDeadlineTimer Deadline(Milliseconds);
    while (!Done()) {
        if (Deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}
