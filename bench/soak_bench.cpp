// SPDX-License-Identifier: GPL-3.0-or-later
// Soak: ten million short messages through the monitor window over the virtual driver, as the
// program runs them (driver thread, notification queue, filter, one row each). Prints the memory
// the list costs per row above the running window's start. Thru stays off: the virtual driver
// keeps every message sent and logs every call, which would be counted as the monitor's.
#include "devices/MidiMessageLength.h"
#include "eventlist/EventList.h"
#include "tests/support/RunningMonitor.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace {

long residentBytes()
{
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

}

int main(int argc, char** argv)
{
    const long messages = argc > 1 ? std::atol(argv[1]) : 10'000'000;
    // The driver stays at most this far ahead of the window, as a steady source would.
    constexpr long AheadLimit = 50'000;

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    long rows = 0;
    {
        RunningMonitor monitor({.start = {.show = true}});
        VirtualMidiDevices& devices = monitor.devices;
        TForm1& form = *monitor.form;
        QCoreApplication::processEvents();
        const long startBytes = residentBytes();

        std::atomic<long> listed{0};
        QElapsedTimer timer;
        timer.start();
        std::thread driver([&] {
            for (long i = 0; i < messages; ++i) {
                while (i - listed.load(std::memory_order_relaxed) > AheadLimit)
                    std::this_thread::yield();
                const auto status = static_cast<unsigned char>(0x80 | (i % 0x70));
                // Each kind with its own length: a third byte after a two-byte kind is a row of its own.
                std::vector<unsigned char> message{status, static_cast<unsigned char>(i & 0x7F),
                                                   static_cast<unsigned char>((i >> 7) & 0x7F)};
                message.resize(MidiMessageLength(status));
                devices.sendInput(0, message);
            }
        });
        while (form.EventsList->RowCount() < messages) {
            QCoreApplication::processEvents();
            listed.store(form.EventsList->RowCount(), std::memory_order_relaxed);
        }
        driver.join();
        rows = form.EventsList->RowCount();
        const double seconds = timer.nsecsElapsed() / 1e9;
        const double bytesPerRow = double(residentBytes() - startBytes) / double(rows);
        std::printf("soak: %ld messages listed in %.1f s (%.0f/s)\n", rows, seconds, rows / seconds);
        std::printf("soak msgs=%ld bytes_per_row=%.2f\n", rows, bytesPerRow);
    }
    return rows == messages ? 0 : 1;
}
