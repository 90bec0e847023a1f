// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor window over a MIDI driver with its ports stored, so that no port dialog opens:
// over any driver (StartedMonitor), or over a virtual driver with one input and one output, in a
// private settings store (RunningMonitor).
#pragma once

#include "devices/InputRings.h"
#include "midi/DI_ZAVI_Vurezed.h"
#include "monitor/Main.h"
#include "tests/support/TempSettings.h"
#include "tests/support/VirtualMidiDevices.h"

#include <QString>

#include <memory>

struct MonitorStart {
    bool thru = false; // stores "MIDI Thru" on
    bool show = false;
    bool run = true; // false leaves the first press of Run to the caller
};

class StartedMonitor {
public:
    // Stores `input` and `output` as the chosen device indices, builds the window and starts it.
    StartedMonitor(MidiDevices& devices, quint32 input, quint32 output, MonitorStart start = {});
    // Stops the monitor if it runs, then closes the window.
    ~StartedMonitor();
    StartedMonitor(const StartedMonitor&) = delete;
    StartedMonitor& operator=(const StartedMonitor&) = delete;

    // Builds the window anew and starts it as at first.
    void restart();
    // Whether every setting was written.
    bool portsStored() const { return m_portsStored; }

    MidiUnit unit;
    std::unique_ptr<TForm1> form;

private:
    MonitorStart m_start;
    bool m_portsStored = false;
};

struct VirtualPorts {
    size_t ringCapacity = InputRings::RecordCapacity;
    QString input = QStringLiteral("Keys In");
    QString output = QStringLiteral("Synth Out");
    quint64 clockUs = 0; // the inputs' clock when Run is pressed
    MonitorStart start = {};
};

// A test fixture's base or a bench's member: the window running over input 0 and output 0.
class RunningMonitor {
public:
    explicit RunningMonitor(const VirtualPorts& ports = {});
    RunningMonitor(const RunningMonitor&) = delete;
    RunningMonitor& operator=(const RunningMonitor&) = delete;

    bool portsStored() const { return monitor.portsStored(); }

    TempSettings settings;
    VirtualMidiDevices devices;
    StartedMonitor monitor;
    std::unique_ptr<TForm1>& form = monitor.form;
};

// Adds the input and the output of `ports` to `devices` and sets their clock.
VirtualMidiDevices& withPorts(VirtualMidiDevices& devices, const VirtualPorts& ports = {});
