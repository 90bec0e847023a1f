// SPDX-License-Identifier: GPL-3.0-or-later
// The real monitor window in this process, over the system MIDI driver on the running JACK server:
// settings in a private folder, input and output chosen by port name, thru on, shown and running.
#pragma once

#include "devices/SystemMidiDevices.h"
#include "tests/support/RunningMonitor.h"

#include <QString>

#include <memory>

class MonitorSession {
public:
    // Stopped leaves the first press of Run to the bench, which times it.
    enum class Start { Running, Stopped };

    // Port names as JACK lists them ("client:port"); ready() tells whether both were found.
    MonitorSession(const QString& InputPort, const QString& OutputPort, Start Started = Start::Running);
    MonitorSession(const MonitorSession&) = delete;
    MonitorSession& operator=(const MonitorSession&) = delete;

    bool ready() const { return Window != nullptr; }
    TForm1& form() { return *Window->form; }

private:
    TempSettings Settings;
    SystemMidiDevices Devices;
    std::unique_ptr<StartedMonitor> Window; // stops the monitor if it runs, then closes the window
};
