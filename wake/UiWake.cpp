// SPDX-License-Identifier: GPL-3.0-or-later
// Wakes the UI thread from any other thread, realtime ones too, through a file descriptor
// (an event object on Windows) that the UI thread's event loop watches, at most once a beat.
#include "wake/UiWake.h"

#include "wake/UiBeat.h"

#ifdef Q_OS_WIN
#include <QWinEventNotifier>
#include <windows.h>
#else
#include <QSocketNotifier>
#include <fcntl.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/eventfd.h>
#endif
#endif

#include <cstdint>
#include <utility>

UiWake::UiWake(std::function<void()> onWake, UiBeat* beat) : m_onWake(std::move(onWake)), m_beatHeard(beat)
{
    // Never early: a beat is the least time between two wakes.
    m_beat.setTimerType(Qt::PreciseTimer);
    m_beat.setSingleShot(true);
    connect(&m_beat, &QTimer::timeout, this, &UiWake::beatEnded);
#ifdef Q_OS_WIN
    // Manual reset: the event stays signalled, like the descriptor stays readable, until lower().
    m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto* notifier = new QWinEventNotifier(m_event, this);
    connect(notifier, &QWinEventNotifier::activated, this, &UiWake::wake);
#else
#ifdef Q_OS_LINUX
    m_readFd = m_writeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
#else
    int fds[2] = {-1, -1};
    if (pipe(fds) == 0) {
        for (const int fd : fds) {
            fcntl(fd, F_SETFL, O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    m_readFd = fds[0];
    m_writeFd = fds[1];
#endif
    auto* notifier = new QSocketNotifier(qintptr(m_readFd), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &UiWake::wake);
#endif
}

UiWake::~UiWake()
{
#ifdef Q_OS_WIN
    CloseHandle(m_event);
#else
    // The notifiers go first, with this object's children, after this body: close after them.
    delete findChild<QSocketNotifier*>();
    close(m_readFd);
    if (m_writeFd != m_readFd)
        close(m_writeFd);
#endif
}

void UiWake::raise()
{
    if (std::this_thread::get_id() == m_uiThread) {
        raiseNow();
        return;
    }
    if (m_raised.exchange(true) || m_resting.load())
        return;
    signal();
}

void UiWake::raiseNow()
{
    m_raised.store(true);
    signal();
}

void UiWake::signal()
{
    if (m_signalled.exchange(true))
        return;
    m_signals.fetch_add(1, std::memory_order_relaxed);
#ifdef Q_OS_WIN
    SetEvent(m_event);
#else
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(m_writeFd, &one, m_writeFd == m_readFd ? sizeof one : 1);
#endif
}

void UiWake::lower()
{
#ifdef Q_OS_WIN
    ResetEvent(m_event);
#else
    std::uint64_t drained = 0;
    while (read(m_readFd, &drained, sizeof drained) > 0) {
    }
#endif
    m_signalled.store(false);
    // Everything written before a raise that found the wake raised is visible to the look that
    // follows.
    m_raised.store(false);
}

// The descriptor woke the event loop: the first raise after a quiet spell, or work the UI thread
// queued. A beat starts, unless one runs.
void UiWake::wake()
{
    m_onWake();
    if (m_resting.exchange(true))
        return;
    m_beat.start(BeatMilliseconds);
    if (m_beatHeard) {
        m_beatHeard->start();
        m_beatHeard->tick();
    }
}

void UiWake::beatEnded()
{
    if (!m_raised.load()) {
        m_resting.store(false);
        // A raise between the look and the end of the rest left the descriptor alone.
        if (!m_raised.load()) {
            if (m_beatHeard)
                m_beatHeard->stop();
            return;
        }
        m_resting.store(true);
    }
    m_onWake();
    m_beat.start(BeatMilliseconds);
    if (m_beatHeard)
        m_beatHeard->tick();
}
