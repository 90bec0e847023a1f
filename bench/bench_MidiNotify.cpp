// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of the notification path: a driver thread produces short messages, the UI
// thread receives them through TMIDI. Prints messages per second.
#include "midi/DI_ZAVI_Vurezed.h"
#include "widgets/MainForm.h"
#include "tests/support/VirtualMidiDevices.h"
#include "tests/support/MidiRoutingWindow.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <thread>

// A second thread pushes the messages into the virtual driver while this one runs the event loop
// until the handler has counted them all. The time covers producing as well as receiving.
int main(int argc, char** argv)
{
    // Qt picks its platform while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int Messages = 2'000'000;

    VirtualMidiDevices devices;
    devices.addInputDevice("Bench");
    MidiRoutingWindow window;
    SetMainForm(&window);
    MidiUnit unit(devices);
    int received = 0;
    MIDI->OnShortMessage = [&](QObject*, quint8, quint8, quint8) { ++received; };
    MIDI->OpenIn();

    QElapsedTimer timer;
    timer.start();
    std::thread driver([&] {
        // The mask keeps the note in MIDI's 0 to 127: message 128 is note 0 again.
        for (int i = 0; i < Messages; ++i)
            devices.sendInput(0, {0x90, static_cast<unsigned char>(i & 0x7F), 1});
    });
    // The count alone ends this loop, so every message must reach the handler.
    while (received < Messages)
        QCoreApplication::processEvents();
    driver.join();
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("notification path: %d short messages in %.3f s = %.0f messages/s\n", Messages, seconds,
                Messages / seconds);
    SetMainForm(nullptr);
    return 0;
}
