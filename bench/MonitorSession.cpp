// SPDX-License-Identifier: GPL-3.0-or-later
// The real monitor window in this process, over the system MIDI driver on the running JACK server:
// settings in a private folder, input and output chosen by port name, thru on, shown and running.
#include "bench/MonitorSession.h"

#include "devices/SystemBackends.h"
#include "midi/DI_ZAVI_Vurezed.h"
#include "monitor/Main.h"
#include "settings/RegUtils.h"
#include "tests/support/DeviceLists.h"
#include "widgets/BitBtn.h"

MonitorSession::MonitorSession(const QString& InputPort, const QString& OutputPort, Start Started)
    : Devices(systemMidiBackends())
{
    // The lists hold names cut to 32 characters.
    const qsizetype In = inputNames(Devices).indexOf(InputPort.left(32));
    const qsizetype Out = outputNames(Devices).indexOf(OutputPort.left(32));
    if (In < 0 || Out < 0)
        return;
    WriteIntegerSetting(MidiInPortValueName, int(In));
    WriteIntegerSetting(MidiOutPortValueName, int(Out));
    WriteIntegerSetting(MidiThruValueName, 1);
    Unit = std::make_unique<MidiUnit>(Devices);
    Form = std::make_unique<TForm1>();
    Form1 = Form.get();
    Form->show();
    if (Started == Start::Running)
        Form->btnRun->click();
}

MonitorSession::~MonitorSession()
{
    if (!Form)
        return;
    if (MIDI->InOpen)
        Form->btnRun->click();
    Form->close();
    Form.reset();
    Form1 = nullptr;
}
