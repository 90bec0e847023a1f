// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up to first paint: builds the monitor as its entry does (the font configuration read ahead,
// the application's title and fonts, the MIDI unit over the system's devices, the main window shown
// with its icon to follow its first paint) or, built
// as bench_startup_bare, a bare Qt window with one list view; prints the milliseconds from the
// given process start (wall clock, ns since the epoch, taken by the caller just before exec) to the
// first paint event of the list's viewport, that is, when the list's pixels are being drawn.
//   bench_startup <start ns>, bench_startup_bare <start ns>
#ifdef BENCH_BARE_WINDOW
#include <QMainWindow>
#include <QTreeView>
#else
#include "midi/DI_ZAVI_Vurezed.h"
#include "monitor/ApplicationSetup.h"
#include "monitor/EventList.h"
#include "monitor/Main.h"
#include "devices/SystemBackends.h"
#include "devices/SystemMidiDevices.h"
#include "widgets/FontConfigPreload.h"
#endif

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Reports the first paint of the watched viewport and ends the event loop.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(long long StartNs) : StartNs(StartNs) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint && !Seen) {
            Seen = true;
            const auto Now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
            std::printf("first_paint_ms=%.2f\n", double(Now - StartNs) / 1e6);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    long long StartNs;
    bool Seen = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    FirstPaint Watcher(std::atoll(argv[1]));
#ifndef BENCH_BARE_WINDOW
    FontConfigPreload FontConfig;
#endif
    int QtArgc = 1;
    QApplication App(QtArgc, argv);
#ifdef BENCH_BARE_WINDOW
    QMainWindow Window;
    auto* List = new QTreeView(&Window);
    Window.setCentralWidget(List);
    List->viewport()->installEventFilter(&Watcher);
    Window.resize(972, 453);
    Window.show();
    return QApplication::exec();
#else
    setUpApplication();
    SystemMidiDevices Devices(systemMidiBackends());
    MidiUnit Unit(Devices);
    FontConfig.wait();
    TForm1 Form;
    Form1 = &Form;
    setWindowIconAfterFirstPaint(Form);
    Form.EventsList->viewport()->installEventFilter(&Watcher);
    Form.show();
    const int Exit = QApplication::exec();
    Form1 = nullptr;
    return Exit;
#endif
}
