// SPDX-License-Identifier: GPL-3.0-or-later
// The real monitor window in this process, over the system MIDI driver on the running JACK server:
// settings in a private folder, input and output chosen by port name, thru on, shown and running.
#include "bench/MonitorSession.h"

#include "devices/SystemBackends.h"
#include "tests/support/DeviceLists.h"

MonitorSession::MonitorSession(const QString& InputPort, const QString& OutputPort, Start Started)
    : Devices(systemMidiBackends())
{
    // The lists hold names cut to 32 characters.
    const qsizetype In = inputNames(Devices).indexOf(InputPort.left(32));
    const qsizetype Out = outputNames(Devices).indexOf(OutputPort.left(32));
    if (In < 0 || Out < 0)
        return;
    Window = std::make_unique<StartedMonitor>(Devices, quint32(In), quint32(Out),
                                              MonitorStart{.thru = true, .show = true, .run = Started == Start::Running});
}
