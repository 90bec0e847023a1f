// SPDX-License-Identifier: GPL-3.0-or-later
// Turns SIGTERM and SIGINT into a call on the UI thread, through a descriptor its event loop
// watches, so that the program can end the way its Close button does.
#include "widgets/TerminationSignals.h"

#include <utility>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The write end of the self-pipe; a signal handler may touch nothing but this.
int signalPipe[2] = {-1, -1};
constexpr int Watched[] = {SIGTERM, SIGINT};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = write(signalPipe[1], &byte, 1);
}
}

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal))
{
    if (pipe(signalPipe) != 0)
        return;
    for (const int fd : signalPipe) {
        fcntl(fd, F_SETFL, O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    auto* notifier = new QSocketNotifier(qintptr(signalPipe[0]), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        m_onSignal();
    });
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
    delete findChild<QSocketNotifier*>();
    for (int& fd : signalPipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}
#else
// Elsewhere the system ends the program itself.
TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal))
{
}

TerminationSignals::~TerminationSignals() = default;
#endif
