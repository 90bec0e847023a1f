// Instructions per message under callgrind: the shown main window over a virtual MIDI driver whose
// output only counts, the list filled to 1M rows, thru on, then a run of notifications handed to
// the window procedure with instrumentation on, ending with the repaint they cause.
//   valgrind --tool=callgrind --instr-atstart=no bench_cpu
#include "midi/DI_ZAVI_Vurezed.h"
#include "monitor/EventList.h"
#include "monitor/Main.h"
#include "platform/BitBtn.h"
#include "platform/MidiNotifyEvent.h"
#include "platform/VirtualMidiDevices.h"
#include "settings/RegUtils.h"
#include "tests/support/TempSettings.h"

#include <QApplication>

#include <valgrind/callgrind.h>

#include <cstdio>

namespace {

constexpr int PrefilledRows = 1'000'000;
constexpr int MeasuredMessages = 10'000;

// Echoes are counted, not recorded, so that the figure is the monitor's own work.
class CountingDevices : public VirtualMidiDevices {
public:
    mm::MMRESULT outShortMsg(mm::HMIDIOUT, quint32) override
    {
        ++Sent;
        return mm::MMSYSERR_NOERROR;
    }
    quint64 Sent = 0;
};

void HandToWindow(TForm1& Form, int Index)
{
    const quintptr Packed = 0x90 | quintptr(Index % 128) << 8 | quintptr(1 + Index % 127) << 16;
    MidiNotifyEvent Data(mm::MM_MIM_DATA, quintptr(MIDI->MidiInHandle), Packed);
    QCoreApplication::sendEvent(&Form, &Data);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    TempSettings Settings;
    WriteIntegerSetting(MidiInPortValueName, 0);
    WriteIntegerSetting(MidiOutPortValueName, 0);
    WriteIntegerSetting(MidiThruValueName, 1);

    CountingDevices Devices;
    Devices.addInputDevice(QStringLiteral("bench in"));
    Devices.addOutputDevice(QStringLiteral("bench out"));
    MidiUnit Unit(Devices);
    TForm1 Form;
    Form.show();
    Form.btnRun->click();
    for (int Index = 0; Index < PrefilledRows; ++Index)
        HandToWindow(Form, Index);
    QCoreApplication::processEvents();

    CALLGRIND_START_INSTRUMENTATION;
    for (int Index = 0; Index < MeasuredMessages; ++Index)
        HandToWindow(Form, Index);
    QCoreApplication::processEvents();
    CALLGRIND_STOP_INSTRUMENTATION;

    std::printf("messages=%d rows=%lld echoes=%llu\n", MeasuredMessages,
                static_cast<long long>(Form.EventsList->RowCount()), static_cast<unsigned long long>(Devices.Sent));
    Form.close();
    return 0;
}
