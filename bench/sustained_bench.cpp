// SPDX-License-Identifier: GPL-3.0-or-later
// Sustained loss-free rate: steps of 2,000,000 note messages at rising rates from a JACK source of
// our own into the monitor (the real window in this process, shown, thru on, echoing into a
// counting sink of ours). A step is loss-free when every message is listed and echoed within a
// second after it ends and the monitor's lost counters stay where they were. Late clients are read
// from the JACK server's log, whose path is the argument; the figures of the steps that count are
// summed up to the highest loss-free one.
//   bench_sustained <server log>
#include "bench/BurstSource.h"
#include "bench/EchoSink.h"
#include "bench/LateClients.h"
#include "bench/MonitorSession.h"
#include "tests/support/WaitFor.h"
#include "devices/JackBackend.h"
#include "midi/DI_ZAVI_Vurezed.h"
#include "eventlist/EventList.h"
#include "monitor/Main.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cmath>
#include <cstdio>

namespace {

constexpr long StepMessages = 2'000'000;
constexpr int SettleMilliseconds = 1000;
// Long enough for any backlog the rings can hold to drain before the next step.
constexpr int DrainMilliseconds = 15'000;
constexpr long Rates[] = {250'000, 300'000, 350'000, 400'000, 450'000, 500'000};

// A step that lost messages while our own source or sink was late too lost them to the machine's
// noise, not to the monitor: it runs again, up to this many times in all.
constexpr int Attempts = 3;

struct Xruns {
    long monitor = 0;
    long source = 0;
    long sink = 0;
};

Xruns lateSince(const LateClients& late, const Xruns& before)
{
    return {late.count(QString::fromLatin1(JackBackend::ClientName)) - before.monitor,
            late.count(QStringLiteral("bench_source")) - before.source,
            late.count(QStringLiteral("bench_sink")) - before.sink};
}

struct StepResult {
    bool lossFree = false;
    double offered = 0;
    Xruns xruns;
};

// One step through the monitor, its figures printed as a line.
class Steps {
public:
    Steps(BurstSource& source, EchoSink& sink, EventList& list, LateClients& late)
        : m_source(source), m_sink(sink), m_list(list), m_late(late)
    {
    }

    StepResult run(long rate, int attempt)
    {
        const long periods = std::lround(StepMessages / double(rate) * m_source.periodsPerSecond());
        const qsizetype rowsBefore = m_list.RowCount();
        const long echoesBefore = m_sink.received();
        const DeliveryLosses lostBefore = MIDI->losses();
        m_late.update();
        const Xruns lateBefore = lateSince(m_late, {});

        m_source.start(StepMessages, periods);
        waitFor([&] { return m_source.finished(); }, 120'000);
        const long sent = m_source.sent();
        const auto complete = [&] {
            return m_list.RowCount() - rowsBefore == sent && m_sink.received() - echoesBefore == sent;
        };
        QElapsedTimer sinceStep;
        sinceStep.start();
        const bool caughtUp = waitFor(complete, SettleMilliseconds);
        const qint64 behindMs = sinceStep.elapsed();
        waitFor(complete, DrainMilliseconds);
        m_late.update();
        const DeliveryLosses lost = MIDI->losses().since(lostBefore);
        StepResult result;
        result.offered = sent / m_source.seconds();
        result.xruns = lateSince(m_late, lateBefore);
        // A step JACK could not carry whole counts for no one.
        result.lossFree = sent == StepMessages && caughtUp && lost.input == 0 && lost.output == 0;
        std::printf("step rate=%ld attempt=%d offered=%.0f sent=%ld listed=%lld echoed=%ld lost_in=%llu "
                    "lost_out=%llu behind_ms=%lld monitor_xruns=%ld source_xruns=%ld sink_xruns=%ld %s\n",
                    rate, attempt, result.offered, sent, static_cast<long long>(m_list.RowCount() - rowsBefore),
                    m_sink.received() - echoesBefore, static_cast<unsigned long long>(lost.input),
                    static_cast<unsigned long long>(lost.output), static_cast<long long>(behindMs),
                    result.xruns.monitor, result.xruns.source, result.xruns.sink,
                    result.lossFree ? "loss-free" : "lost/late");
        std::fflush(stdout);
        return result;
    }

private:
    BurstSource& m_source;
    EchoSink& m_sink;
    EventList& m_list;
    LateClients& m_late;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_sustained <JACK server log>\n");
        return 2;
    }
    LateClients late(QString::fromLocal8Bit(argv[1]));
    BurstSource source;
    EchoSink sink;
    if (!source.active() || !sink.active()) {
        std::fprintf(stderr, "bench_sustained: no JACK server\n");
        return 1;
    }
    MonitorSession monitor(QStringLiteral("bench_source:out"), QStringLiteral("bench_sink:in"));
    if (!monitor.ready()) {
        std::fprintf(stderr, "bench_sustained: ports not found\n");
        return 1;
    }
    waitFor([] { return false; }, 300);

    Steps steps(source, sink, *monitor.form().EventsList, late);
    long lossFreeRate = 0;
    Xruns upToLossFree;
    for (const long rate : Rates) {
        StepResult step;
        for (int attempt = 1; attempt <= Attempts; ++attempt) {
            step = steps.run(rate, attempt);
            if (step.lossFree || step.xruns.source + step.xruns.sink == 0)
                break;
        }
        if (!step.lossFree)
            break;
        lossFreeRate = std::lround(step.offered);
        upToLossFree = {upToLossFree.monitor + step.xruns.monitor, upToLossFree.source + step.xruns.source,
                        upToLossFree.sink + step.xruns.sink};
    }
    std::printf("RESULT sustained msgs=%ld monitor_lossfree_msgs_per_s=%ld monitor_xruns=%ld source_xruns=%ld "
                "sink_xruns=%ld\n",
                StepMessages, lossFreeRate, upToLossFree.monitor, upToLossFree.source, upToLossFree.sink);
    return 0;
}
