// SPDX-License-Identifier: GPL-3.0-or-later
// The shown main window running over a virtual MIDI driver with its ports stored, as the list and
// instruction benches drive it: every message goes in through the window procedure.
#pragma once

#include "midi/DI_ZAVI_Vurezed.h"
#include "monitor/Main.h"
#include "tests/support/TempSettings.h"

#include <memory>

class VirtualMidiDevices;

class VirtualMonitor {
public:
    // Stores both ports (and thru when asked), builds the window, shows it and presses Run.
    VirtualMonitor(VirtualMidiDevices& Devices, bool Thru);
    ~VirtualMonitor();
    VirtualMonitor(const VirtualMonitor&) = delete;
    VirtualMonitor& operator=(const VirtualMonitor&) = delete;

    TForm1& form() { return *Form; }
    // One short message as the input device's notification to the window procedure.
    void HandToWindow(quint8 Status, quint8 Data1, quint8 Data2, quint64 ArrivalUs = 0);

private:
    TempSettings Settings;
    std::unique_ptr<MidiUnit> Unit;
    std::unique_ptr<TForm1> Form;
};
