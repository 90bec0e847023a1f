// Instructions per message under callgrind: the list of the shown main window filled to 1M rows,
// thru on into a JACK port of this process, then a run of notifications handed to the window
// procedure with instrumentation on, ending with the repaint they cause. Needs a running JACK server.
//   valgrind --tool=callgrind --instr-atstart=no bench_cpu
#include "bench/MonitorSession.h"
#include "bench/WaitFor.h"
#include "midi/DI_ZAVI_Vurezed.h"
#include "monitor/EventList.h"
#include "monitor/Main.h"
#include "platform/MidiNotifyEvent.h"

#include <QApplication>

#include <jack/jack.h>

#include <valgrind/callgrind.h>

#include <cstdio>

namespace {

constexpr int PrefilledRows = 1'000'000;
// Few enough that every echo fits RtMidi's output ring even if JACK is slowed down by the tool.
constexpr int MeasuredMessages = 2'000;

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
    jack_client_t* Ports = jack_client_open("bench_cpu", JackNoStartServer, nullptr);
    if (!Ports) {
        std::fprintf(stderr, "bench_cpu: no JACK server\n");
        return 1;
    }
    jack_port_register(Ports, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_port_register(Ports, "sink", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_activate(Ports);
    {
        MonitorSession Monitor(QStringLiteral("bench_cpu:out"), QStringLiteral("bench_cpu:sink"));
        if (!Monitor.running()) {
            std::fprintf(stderr, "bench_cpu: ports not found\n");
            return 1;
        }
        TForm1& Form = Monitor.form();
        for (int Index = 0; Index < PrefilledRows; ++Index)
            Form.EventsList->InsertMessage(0x80, quint8(Index % 128), 0);
        WaitFor([] { return false; }, 200);

        CALLGRIND_START_INSTRUMENTATION;
        for (int Index = 0; Index < MeasuredMessages; ++Index)
            HandToWindow(Form, Index);
        QCoreApplication::processEvents();
        CALLGRIND_STOP_INSTRUMENTATION;
        std::printf("messages=%d rows=%lld\n", MeasuredMessages, static_cast<long long>(Form.EventsList->RowCount()));
    }
    jack_client_close(Ports);
    return 0;
}
