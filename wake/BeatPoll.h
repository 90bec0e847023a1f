// SPDX-License-Identifier: GPL-3.0-or-later
// A look a few times a second at what other threads count: on the input's beat while beats run,
// on a timer of its own while none does, never both.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class UiBeat;

class BeatPoll : public QObject {
public:
    // UI thread: `look` runs about every `intervalMs`, from now on, following `beat` if given.
    BeatPoll(int intervalMs, std::function<void()> look, const UiBeat* beat, QObject* parent = nullptr);

private:
    void beat();
    void look();

    int m_intervalMs;
    const UiBeat* m_beat;
    std::function<void()> m_look;
    QTimer m_timer;
    QElapsedTimer m_sinceLook;
};
