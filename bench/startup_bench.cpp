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
#include "eventlist/EventList.h"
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
    explicit FirstPaint(long long startNs) : m_startNs(startNs) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
            std::printf("first_paint_ms=%.2f\n", double(now - m_startNs) / 1e6);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    long long m_startNs;
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    FirstPaint watcher(std::atoll(argv[1]));
#ifndef BENCH_BARE_WINDOW
    FontConfigPreload fontConfig;
#endif
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
#ifdef BENCH_BARE_WINDOW
    QMainWindow window;
    auto* list = new QTreeView(&window);
    window.setCentralWidget(list);
    list->viewport()->installEventFilter(&watcher);
    window.resize(972, 453);
    window.show();
    return QApplication::exec();
#else
    setUpApplication();
    setWindowIconAfterFirstPaint();
    SystemMidiDevices devices(systemMidiBackends());
    MidiUnit midiUnit(devices);
    fontConfig.wait();
    TForm1 form;
    Form1 = &form;
    form.EventsList->viewport()->installEventFilter(&watcher);
    form.show();
    const int exitCode = QApplication::exec();
    Form1 = nullptr;
    return exitCode;
#endif
}
