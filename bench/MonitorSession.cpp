// SPDX-License-Identifier: GPL-3.0-or-later
// The real monitor window in this process, over the system MIDI driver on the running JACK server: settings in a
// private folder, input and output chosen by port name, thru on, shown and running.
#include "bench/MonitorSession.h"

#include "devices/SystemBackends.h"

#include "midi/DI_ZAVI_Vurezed.h"
#include "monitor/Main.h"
#include "widgets/BitBtn.h"
#include "settings/RegUtils.h"

#include <QCheckBox>

#include <optional>

namespace {

template <class CountFn, class NameFn>
std::optional<int> DeviceIndex(CountFn Count, NameFn Name, const QString& Port)
{
    const quint32 Listed = Count();
    for (quint32 Index = 0; Index < Listed; ++Index)
        if (Name(Index) == Port.left(32))
            return int(Index);
    return std::nullopt;
}

} // namespace

MonitorSession::MonitorSession(const QString& InputPort, const QString& OutputPort)
    : Devices(systemMidiBackends())
{
    const auto In = DeviceIndex([&] { return Devices.inGetNumDevs(); },
                                [&](quint32 Index) { return Devices.inGetDevName(Index); }, InputPort);
    const auto Out = DeviceIndex([&] { return Devices.outGetNumDevs(); },
                                 [&](quint32 Index) { return Devices.outGetDevName(Index); }, OutputPort);
    if (!In || !Out)
        return;
    WriteIntegerSetting(MidiInPortValueName, *In);
    WriteIntegerSetting(MidiOutPortValueName, *Out);
    WriteIntegerSetting(MidiThruValueName, 1);
    Unit = std::make_unique<MidiUnit>(Devices);
    Form = std::make_unique<TForm1>();
    Form1 = Form.get();
    Form->show();
    Form->btnRun->click();
}

MonitorSession::~MonitorSession()
{
    if (!Form)
        return;
    Form->btnRun->click();
    Form->close();
    Form.reset();
    Form1 = nullptr;
}
