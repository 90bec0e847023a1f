// SPDX-License-Identifier: GPL-3.0-or-later
// Instructions per message under callgrind: the shown main window over a virtual MIDI driver whose
// output only counts, the list filled to 1M rows, thru on, then a run of notifications handed to
// the window procedure with instrumentation on, ending with the repaint they cause.
//   valgrind --tool=callgrind --instr-atstart=no bench_cpu
#include "bench/VirtualMonitor.h"
#include "eventlist/EventList.h"
#include "tests/support/VirtualMidiDevices.h"

#include <QApplication>

#include <valgrind/callgrind.h>

#include <cstdio>

namespace {

constexpr int PrefilledRows = 1'000'000;
constexpr int MeasuredMessages = 10'000;

// Echoes are counted, not recorded, so that the figure is the monitor's own work.
class CountingDevices : public VirtualMidiDevices {
public:
    mm::MMRESULT outShortMsg(mm::HMIDIOUT, quint32, int) override
    {
        ++Sent;
        return mm::MMSYSERR_NOERROR;
    }
    quint64 Sent = 0;
};

void HandNoteOn(VirtualMonitor& Monitor, int Index)
{
    Monitor.HandToWindow(0x90, quint8(Index % 128), quint8(1 + Index % 127), quint64(Index) * 2);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    CountingDevices Devices;
    VirtualMonitor Monitor(Devices, true);
    for (int Index = 0; Index < PrefilledRows; ++Index)
        HandNoteOn(Monitor, Index);
    QCoreApplication::processEvents();

    CALLGRIND_START_INSTRUMENTATION;
    for (int Index = 0; Index < MeasuredMessages; ++Index)
        HandNoteOn(Monitor, Index);
    QCoreApplication::processEvents();
    CALLGRIND_STOP_INSTRUMENTATION;

    std::printf("messages=%d rows=%lld echoes=%llu\n", MeasuredMessages,
                static_cast<long long>(Monitor.form().EventsList->RowCount()),
                static_cast<unsigned long long>(Devices.Sent));
    return 0;
}
