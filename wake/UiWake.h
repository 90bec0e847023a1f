// SPDX-License-Identifier: GPL-3.0-or-later
// Wakes the UI thread from any other thread, realtime ones too, through a file descriptor
// (an event object on Windows) that the UI thread's event loop watches.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>

class UiWake : public QObject {
public:
    // UI thread; `onWake` runs there, once per pass of its event loop, from a raise() until lower().
    explicit UiWake(std::function<void()> onWake);
    ~UiWake() override;
    UiWake(const UiWake&) = delete;
    UiWake& operator=(const UiWake&) = delete;

    // Any thread, never blocks: signals only when not raised already, so a stream of raises
    // costs one system call until the UI thread lowers the wake.
    void raise();
    // UI thread, once everything the wake was raised for is taken. A raise() from another
    // thread may come just before: look once more after lowering.
    void lower();

private:
    std::function<void()> m_onWake;
    std::atomic<bool> m_raised{false};
#ifdef Q_OS_WIN
    void* m_event = nullptr;
#else
    int m_readFd = -1;
    int m_writeFd = -1;
#endif
};
