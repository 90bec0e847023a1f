// SPDX-License-Identifier: GPL-3.0-or-later
// The real monitor window in this process, over the system MIDI driver on the running JACK server:
// settings in a private folder, input and output chosen by port name, thru on, shown and running.
#pragma once

#include "devices/SystemMidiDevices.h"
#include "tests/support/TempSettings.h"

#include <QString>

#include <memory>

class MidiUnit;
class TForm1;

class MonitorSession {
public:
    // Stopped leaves the first press of Run to the bench, which times it.
    enum class Start { Running, Stopped };

    // Port names as JACK lists them ("client:port"); ready() tells whether both were found.
    MonitorSession(const QString& InputPort, const QString& OutputPort, Start Started = Start::Running);
    // Stops the monitor if it runs, then closes the window.
    ~MonitorSession();
    MonitorSession(const MonitorSession&) = delete;
    MonitorSession& operator=(const MonitorSession&) = delete;

    bool ready() const { return Form != nullptr; }
    TForm1& form() { return *Form; }

private:
    TempSettings Settings;
    SystemMidiDevices Devices;
    std::unique_ptr<MidiUnit> Unit;
    std::unique_ptr<TForm1> Form;
};
