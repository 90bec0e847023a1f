// SPDX-License-Identifier: GPL-3.0-or-later
// Turns SIGTERM and SIGINT into a call on the UI thread, through the wake its event loop watches,
// so that the program can end the way its Close button does.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

class UiWake;

class TerminationSignals : public QObject {
public:
    // From now until destruction the two signals call `onSignal` on this thread's event loop
    // instead of ending the process at once. One instance at a time.
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    std::unique_ptr<UiWake> m_wake;
};
