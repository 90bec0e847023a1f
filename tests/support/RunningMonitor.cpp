// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor window over a MIDI driver with its ports stored, so that no port dialog opens.
#include "tests/support/RunningMonitor.h"

#include "settings/RegUtils.h"
#include "widgets/BitBtn.h"

// Stores the port choices, then builds the monitor window and presses Run as a user would. Form1
// follows the window through each rebuild and is null after the end. RunningMonitor has its
// virtual ports added before the window is built over them.
StartedMonitor::StartedMonitor(MidiDevices& devices, quint32 input, quint32 output, MonitorStart start)
    : unit(devices), m_start(start)
{
    m_portsStored = WriteIntegerSetting(MidiInPortValueName, int(input))
                    && WriteIntegerSetting(MidiOutPortValueName, int(output))
                    && (!start.thru || WriteIntegerSetting(MidiThruValueName, 1));
    restart();
}

StartedMonitor::~StartedMonitor()
{
    if (form) {
        // The same button starts and stops, so it is pressed only while an input is open.
        if (MIDI->InOpen)
            form->btnRun->click();
        form->close();
        form.reset();
    }
    Form1 = nullptr;
}

void StartedMonitor::restart()
{
    // Destroys the old window first; the assignment alone would build the new one beside it.
    form.reset();
    form = std::make_unique<TForm1>();
    Form1 = form.get();
    if (m_start.show)
        form->show();
    if (m_start.run)
        form->btnRun->click();
}

RunningMonitor::RunningMonitor(const VirtualPorts& ports)
    : devices(ports.ringCapacity), monitor(withPorts(devices, ports), 0, 0, ports.start)
{
}

VirtualMidiDevices& withPorts(VirtualMidiDevices& devices, const VirtualPorts& ports)
{
    devices.addInputDevice(ports.input);
    devices.addOutputDevice(ports.output);
    devices.setClockUs(ports.clockUs);
    return devices;
}
