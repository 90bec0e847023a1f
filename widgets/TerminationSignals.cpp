// SPDX-License-Identifier: GPL-3.0-or-later
// Turns SIGTERM and SIGINT into a call on the UI thread, through the wake its event loop watches,
// so that the program can end the way its Close button does.
#include "widgets/TerminationSignals.h"

#include "wake/UiWake.h"

#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>

namespace {
// A signal handler may touch nothing but this: raising it is one atomic exchange and one write.
UiWake* signalWake = nullptr;
constexpr int Watched[] = {SIGTERM, SIGINT};

void onTerminationSignal(int)
{
    const int savedErrno = errno;
    signalWake->raise();
    errno = savedErrno;
}
}

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), m_wake(std::make_unique<UiWake>(std::move(onSignal)))
{
    signalWake = m_wake.get();
    struct sigaction action = {};
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : Watched)
        sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    for (const int signal : Watched)
        std::signal(signal, SIG_DFL);
    signalWake = nullptr;
}
#else
// Elsewhere the system ends the program itself.
TerminationSignals::TerminationSignals(std::function<void()>, QObject* parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals() = default;
#endif
