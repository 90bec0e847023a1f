// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the monitor window over a virtual driver for a bench and feeds it notifications.
#include "bench/VirtualMonitor.h"

#include "devices/MidiNotifyEvent.h"

#include <QCoreApplication>

VirtualMonitor::VirtualMonitor(VirtualMidiDevices& Devices, bool Thru)
    : Window(withPorts(Devices), 0, 0, {.thru = Thru, .show = true})
{
}

void VirtualMonitor::HandToWindow(quint8 Status, quint8 Data1, quint8 Data2, quint64 ArrivalUs)
{
    MidiNotifyEvent Data(mm::MM_MIM_DATA, quintptr(MIDI->MidiInHandle), Status | Data1 << 8 | Data2 << 16, ArrivalUs);
    QCoreApplication::sendEvent(Window.form.get(), &Data);
}
