// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry: the application, then the MIDI object, then the main window and its message loop.
#include "midi/DI_ZAVI_Vurezed.h"
#include "monitor/ApplicationSetup.h"
#include "monitor/Main.h"
#include "widgets/FontConfigPreload.h"
#include "widgets/TerminationSignals.h"
#include "devices/SystemBackends.h"
#include "devices/SystemMidiDevices.h"

#include <QApplication>
#include <QThread>

int main(int, char** argv)
{
    FontConfigPreload fontConfig;
    // The command line is not read: Qt is handed the program name alone.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    setUpApplication();
    setWindowIconAfterFirstPaint();

    SystemMidiDevices devices(systemMidiBackends());
    MidiUnit midiUnit(devices);
    fontConfig.wait();
    int exitCode = 0;
    {
        TForm1 form;
        Form1 = &form;
        form.show();
        // SIGTERM and SIGINT close the window as its Close button does. Inside a modal window's
        // loop every loop ends instead, and the window closes once its handlers have returned.
        TerminationSignals signalWatch([&form] {
            if (QThread::currentThread()->loopLevel() > 1)
                QCoreApplication::exit(0);
            else
                form.close();
        });
        exitCode = QApplication::exec();
        Form1 = nullptr;
    }
    return exitCode;
}
