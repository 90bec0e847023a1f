// SPDX-License-Identifier: GPL-3.0-or-later
// Loss-free rate: bursts of note messages at rising rates from a JACK source of our own into the
// monitor (the real window in this process, thru on, echoing into a counting sink of ours) and, in
// the same run, into jack_midi_dump. A rate counts for a receiver when every message of its burst
// is accounted for within a second after the burst ends. Needs a running JACK server.
#include "bench/BurstSource.h"
#include "bench/EchoSink.h"
#include "bench/DumpLineCounter.h"
#include "bench/MonitorSession.h"
#include "tests/support/WaitFor.h"
#include "eventlist/EventList.h"
#include "monitor/Main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double BurstSeconds = 0.5;
constexpr int SettleMilliseconds = 1000;
constexpr long Rates[] = {12'000, 16'000, 20'000, 24'000, 50'000, 100'000, 150'000, 200'000, 250'000,
                          300'000, 350'000, 400'000, 450'000, 500'000};

} // namespace

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    BurstSource Source;
    EchoSink Sink;
    if (!Source.active() || !Sink.active()) {
        std::fprintf(stderr, "bench_rate: no JACK server\n");
        return 1;
    }
    QProcess Dump;
    Dump.start(QStringLiteral("stdbuf"), {QStringLiteral("-oL"), QStringLiteral("jack_midi_dump"),
                                          QStringLiteral("bench_dump")});
    MonitorSession Monitor(QStringLiteral("bench_source:out"), QStringLiteral("bench_sink:in"));
    if (!Monitor.ready() || !waitFor([&] {
            return jack_port_by_name(Source.client(), "bench_dump:input") != nullptr;
        }, 5000)) {
        std::fprintf(stderr, "bench_rate: ports not found\n");
        return 1;
    }
    jack_connect(Source.client(), "bench_source:out", "bench_dump:input");
    waitFor([] { return false; }, 300);

    DumpLineCounter Dumped(Dump, "90 ");
    EventList& List = *Monitor.form().EventsList;
    long MonitorRate = 0;
    long DumpRate = 0;
    bool MonitorFailed = false;
    bool DumpFailed = false;
    for (const long Rate : Rates) {
        const long Periods = std::lround(BurstSeconds * Source.periodsPerSecond());
        const long Messages = std::lround(Rate * Periods / Source.periodsPerSecond());
        const qsizetype RowsBefore = List.RowCount();
        const long EchoesBefore = Sink.received();
        const long DumpedBefore = Dumped.count();
        Source.start(Messages, Periods);
        waitFor([&] { return Source.finished(); }, 60'000);
        const long Sent = Source.sent();
        const double Offered = Sent / Source.seconds();
        const auto Complete = [&] {
            return List.RowCount() - RowsBefore == Sent && Sink.received() - EchoesBefore == Sent;
        };
        QElapsedTimer SinceBurst;
        SinceBurst.start();
        const bool MonitorOk = waitFor(Complete, SettleMilliseconds);
        const bool DumpOk = waitFor([&] { return Dumped.count() - DumpedBefore == Sent; },
                                    std::max<int>(0, SettleMilliseconds - int(SinceBurst.elapsed())));
        // Whatever is still in flight lands before the next burst.
        waitFor([&] { return Complete() && Dumped.count() - DumpedBefore >= Sent; }, 2000);
        std::printf("rate=%ld offered=%.0f sent=%ld listed=%lld echoed=%ld dumped=%ld monitor=%s dump=%s\n", Rate,
                    Offered, Sent, static_cast<long long>(List.RowCount() - RowsBefore), Sink.received() - EchoesBefore,
                    Dumped.count() - DumpedBefore, MonitorOk ? "ok" : "lost/late", DumpOk ? "ok" : "lost/late");
        std::fflush(stdout);
        // A burst that JACK could not carry whole counts for no one; one that a loaded machine stretched
        // counts at the rate it really had.
        const bool Carried = Sent == Messages;
        MonitorFailed = MonitorFailed || !MonitorOk || !Carried;
        DumpFailed = DumpFailed || !DumpOk || !Carried;
        if (!MonitorFailed)
            MonitorRate = std::max(MonitorRate, std::lround(Offered));
        if (!DumpFailed)
            DumpRate = std::max(DumpRate, std::lround(Offered));
        if (MonitorFailed && DumpFailed)
            break;
    }
    std::printf("RESULT rate monitor_msgs_per_s=%ld jack_midi_dump_msgs_per_s=%ld\n", MonitorRate, DumpRate);
    Dump.terminate();
    Dump.waitForFinished(2000);
    return 0;
}
