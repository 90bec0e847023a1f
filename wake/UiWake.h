// SPDX-License-Identifier: GPL-3.0-or-later
// Wakes the UI thread from any other thread, realtime ones too, through a file descriptor
// (an event object on Windows) that the UI thread's event loop watches, at most once a beat.
#pragma once

#include <QObject>
#include <QTimer>

class UiBeat;

#include <atomic>
#include <functional>
#include <thread>

// The first raise after a quiet spell wakes the UI thread at once. A wake starts a beat: until a
// beat passes without a raise, raises from other threads only mark the wake, and the UI thread
// looks at each beat's end, so a stream of input wakes it at most once a beat and the other
// threads write nothing to the descriptor meanwhile.
class UiWake : public QObject {
public:
    // About a display's refresh: what arrives is shown as often as a screen can show it.
    static constexpr int BeatMilliseconds = 33;

    // UI thread; `onWake` runs there, once per pass of its event loop, from a wake until lower().
    // `beat`, if given, hears of each beat; it outlives the wake.
    explicit UiWake(std::function<void()> onWake, UiBeat* beat = nullptr);
    ~UiWake() override;
    UiWake(const UiWake&) = delete;
    UiWake& operator=(const UiWake&) = delete;

    // Any thread, never blocks: signals only when neither raised already nor within a beat, so a
    // stream of raises costs one system call per beat at most. On the UI thread itself, as
    // raiseNow(): the beat paces the other threads.
    void raise();
    // UI thread: `onWake` runs again at the next pass of the event loop, beat or not (work that
    // could not finish in one pass, or that the UI thread itself queued).
    void raiseNow();
    // UI thread, once everything the wake was raised for is taken. A raise() from another
    // thread may come just before: look once more after lowering.
    void lower();
    // UI thread: whether a beat runs, which a beat without a raise ends.
    bool inBeat() const { return m_resting.load(); }
    // How often the descriptor was written since the wake was made.
    quint64 signalCount() const { return m_signals.load(std::memory_order_relaxed); }

private:
    void signal();
    void wake();
    void beatEnded();

    std::function<void()> m_onWake;
    const std::thread::id m_uiThread = std::this_thread::get_id();
    UiBeat* m_beatHeard;
    std::atomic<bool> m_raised{false};
    // The descriptor was written since the last lower().
    std::atomic<bool> m_signalled{false};
    // Within a beat: raise() leaves the descriptor alone, the beat's end looks.
    std::atomic<bool> m_resting{false};
    std::atomic<quint64> m_signals{0};
    QTimer m_beat;
#ifdef Q_OS_WIN
    void* m_event = nullptr;
#else
    int m_readFd = -1;
    int m_writeFd = -1;
#endif
};
