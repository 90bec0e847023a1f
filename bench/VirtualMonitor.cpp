// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the monitor window over a virtual driver for a bench and feeds it notifications.
#include "bench/VirtualMonitor.h"

#include "widgets/BitBtn.h"
#include "devices/MidiNotifyEvent.h"
#include "tests/support/VirtualMidiDevices.h"
#include "settings/RegUtils.h"

#include <QCoreApplication>

VirtualMonitor::VirtualMonitor(VirtualMidiDevices& Devices, bool Thru)
{
    WriteIntegerSetting(MidiInPortValueName, 0);
    WriteIntegerSetting(MidiOutPortValueName, 0);
    WriteIntegerSetting(MidiThruValueName, Thru ? 1 : 0);
    Devices.addInputDevice(QStringLiteral("Bench in"));
    Devices.addOutputDevice(QStringLiteral("Bench out"));
    Unit = std::make_unique<MidiUnit>(Devices);
    Form = std::make_unique<TForm1>();
    Form1 = Form.get();
    Form->show();
    Form->btnRun->click();
}

VirtualMonitor::~VirtualMonitor()
{
    Form->btnRun->click();
    Form->close();
    Form.reset();
    Form1 = nullptr;
}

void VirtualMonitor::HandToWindow(quint8 Status, quint8 Data1, quint8 Data2, quint64 ArrivalUs)
{
    MidiNotifyEvent Data(mm::MM_MIM_DATA, quintptr(MIDI->MidiInHandle), Status | Data1 << 8 | Data2 << 16, ArrivalUs);
    QCoreApplication::sendEvent(Form.get(), &Data);
}
