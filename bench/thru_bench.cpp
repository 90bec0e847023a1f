// SPDX-License-Identifier: GPL-3.0-or-later
// Thru latency, the monitor's part: the real main window in this process, its input and output on
// the given JACK ports (a latency tester's), running with thru on until the tester has gone.
// bench/run-all runs jack_midi_latency_test through it and through bench_jack_copy (the floor).
//   bench_thru <input port> <output port>
#include "bench/MonitorSession.h"
#include "tests/support/WaitFor.h"

#include <QApplication>

#include <jack/jack.h>

#include <cstdio>

namespace {
constexpr int LongestTestMilliseconds = 120'000;
}

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_thru <input port> <output port>\n");
        return 2;
    }
    jack_client_t* Watcher = jack_client_open("bench_thru", JackNoStartServer, nullptr);
    if (!Watcher) {
        std::fprintf(stderr, "bench_thru: no JACK server\n");
        return 1;
    }
    const bool Ran = [&] {
        MonitorSession Monitor(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
        if (!Monitor.ready())
            return false;
        waitFor([&] { return jack_port_by_name(Watcher, argv[1]) == nullptr; }, LongestTestMilliseconds);
        return true;
    }();
    jack_client_close(Watcher);
    if (!Ran)
        std::fprintf(stderr, "bench_thru: ports not found\n");
    return Ran ? 0 : 1;
}
