// SPDX-License-Identifier: GPL-3.0-or-later
// How long the device lists take with many JACK ports: the setup dialog with 100 MIDI ports per
// direction and with 2, and Run and Stop of the monitor window with 100, on the running server.
#include "bench/MonitorSession.h"
#include "tests/support/WaitFor.h"
#include "devices/SystemBackends.h"
#include "devices/SystemMidiDevices.h"
#include "midi/DI_ZAVI_Vurezed.h"
#include "monitor/Main.h"
#include "tests/support/JackPortBank.h"
#include "widgets/BitBtn.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Repeats = 5;

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    const size_t Middle = Values.size() / 2;
    return Values.size() % 2 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}

// From the call of SetupPorts to its dialog open in its modal loop.
double SetupMilliseconds()
{
    QElapsedTimer Clock;
    double Shown = -1;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, [&] {
        if (auto* Dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            Shown = double(Clock.nsecsElapsed()) / 1e6;
            Dialog->reject();
        }
    });
    Poll.start(0);
    Clock.start();
    MIDI->SetupPorts();
    return Shown;
}

// Median time to the dialog over a fresh driver, with `Ports` ports per direction of a client of
// ours; the clients the first Setup registered go to `Registrations`.
double MedianSetup(int Ports, int* Registrations = nullptr)
{
    JackPortBank Bank(QStringLiteral("bench-ports"), Ports);
    if (!Bank.ready())
        return -1;
    SystemMidiDevices Devices(systemMidiBackends());
    MidiUnit Unit(Devices);
    std::vector<double> Times;
    for (int Run = 0; Run < Repeats; ++Run) {
        Times.push_back(SetupMilliseconds());
        if (Run == 0 && Registrations) {
            waitFor([] { return false; }, 300);
            *Registrations = Bank.registrations();
        }
    }
    return Median(Times);
}

// Median times of a click on Run and on Stop, thru on, input and output among 100 ports each.
std::pair<double, double> MedianRunStop()
{
    JackPortBank Bank(QStringLiteral("bench-ports"), 100);
    MonitorSession Monitor(QStringLiteral("bench-ports:out-50"), QStringLiteral("bench-ports:in-50"),
                           MonitorSession::Start::Stopped);
    if (!Bank.ready() || !Monitor.ready())
        return {-1, -1};
    TForm1& Form = Monitor.form();
    std::vector<double> Runs;
    std::vector<double> Stops;
    bool Ran = true;
    for (int Repeat = 0; Repeat < 2 * Repeats; ++Repeat) {
        for (auto* Times : {&Runs, &Stops}) {
            QElapsedTimer Clock;
            Clock.start();
            Form.btnRun->click();
            Times->push_back(double(Clock.nsecsElapsed()) / 1e6);
            if (Times == &Runs)
                Ran = Ran && MIDI->InOpen && MIDI->OutOpen;
            waitFor([] { return false; }, 50);
        }
    }
    return Ran ? std::pair{Median(Runs), Median(Stops)} : std::pair{-1.0, -1.0};
}

}

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    int Registrations = -1;
    const double Setup100 = MedianSetup(100, &Registrations);
    const double Setup2 = MedianSetup(2);
    const auto [Run, Stop] = MedianRunStop();
    std::fprintf(stderr, "  first Setup registered %d JACK clients\n", Registrations);
    std::printf("RESULT devices ports=100 setup_ms=%.1f setup_ms_2ports=%.1f run_ms=%.1f stop_ms=%.1f\n", Setup100,
                Setup2, Run, Stop);
    return 0;
}
