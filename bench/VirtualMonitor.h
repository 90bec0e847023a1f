// SPDX-License-Identifier: GPL-3.0-or-later
// The shown main window running over a virtual MIDI driver with its ports stored, as the list and
// instruction benches drive it: every message goes in through the window procedure.
#pragma once

#include "tests/support/RunningMonitor.h"

class VirtualMonitor {
public:
    // Adds one input and one output to `Devices`, stores them (and thru when asked), builds the
    // window, shows it and presses Run.
    VirtualMonitor(VirtualMidiDevices& Devices, bool Thru);

    TForm1& form() { return *Window.form; }
    // One short message as the input device's notification to the window procedure.
    void HandToWindow(quint8 Status, quint8 Data1, quint8 Data2, quint64 ArrivalUs = 0);

private:
    TempSettings Settings;
    StartedMonitor Window;
};
