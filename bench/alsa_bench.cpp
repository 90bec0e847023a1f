// SPDX-License-Identifier: GPL-3.0-or-later
// Loss-free rate on the ALSA sequencer: bursts of note messages at rising rates from a sequencer
// client of ours into the monitor (the real window in this process, thru on, echoing into a
// counting client of ours) and, in the same run, into aseqdump. A rate counts for a receiver when
// every message of its burst is accounted for within two seconds after the burst ends. Figures are
// printed as a ratio of the two rates too, since in a virtual machine without KVM only that carries
// over. Needs a sequencer (scripts/alsa-vm).
#include "bench/DumpLineCounter.h"
#include "bench/MonitorSession.h"
#include "tests/support/WaitFor.h"
#include "eventlist/EventList.h"
#include "monitor/Main.h"

#include <alsa/asoundlib.h>

#include <QApplication>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace {

constexpr double BurstSeconds = 0.5;
constexpr int SettleMilliseconds = 2000;
constexpr long Rates[] = {250, 500, 1'000, 2'000, 4'000, 8'000, 16'000, 32'000, 64'000, 128'000};

// A sequencer client of the bench's own with one port, "<name> <client>:0" in the monitor's lists.
class BenchClient {
public:
    BenchClient(const char* name, unsigned int capabilities)
    {
        if (snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) {
            m_seq = nullptr;
            return;
        }
        snd_seq_set_client_name(m_seq, name);
        snd_seq_set_client_pool_input(m_seq, 2000);
        m_port = snd_seq_create_simple_port(m_seq, name, capabilities,
                                            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    }
    ~BenchClient()
    {
        if (m_seq)
            snd_seq_close(m_seq);
    }
    BenchClient(const BenchClient&) = delete;
    BenchClient& operator=(const BenchClient&) = delete;

    bool active() const { return m_seq && m_port >= 0; }
    snd_seq_t* seq() const { return m_seq; }
    int port() const { return m_port; }
    QString address() const { return QStringLiteral("%1:%2").arg(snd_seq_client_id(m_seq)).arg(m_port); }

private:
    snd_seq_t* m_seq = nullptr;
    int m_port = -1;
};

// Sends `count` note messages at `rate` a second to the port's subscribers, one direct event at a
// time (a refused event is the receiver's loss, never sent twice); answers the seconds it took.
double sendBurst(const BenchClient& source, long count, long rate)
{
    using Clock = std::chrono::steady_clock;
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    snd_seq_ev_set_source(&event, source.port());
    snd_seq_ev_set_subs(&event);
    snd_seq_ev_set_direct(&event);
    const Clock::time_point start = Clock::now();
    for (long sent = 0; sent < count;) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        const long due = std::min(count, std::lround(elapsed * rate) + 1);
        for (; sent < due; ++sent) {
            snd_seq_ev_set_noteon(&event, 0, 60 + sent % 12, 1 + sent % 127);
            snd_seq_event_output_direct(source.seq(), &event);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Counts the note events a client of ours receives, on a thread of its own.
class EventCounter {
public:
    explicit EventCounter(const BenchClient& sink) : m_sink(sink), m_thread([this] { run(); }) {}
    ~EventCounter()
    {
        m_stopping = true;
        m_thread.join();
    }
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;

    long received() const { return m_received.load(std::memory_order_acquire); }

private:
    void run()
    {
        snd_seq_nonblock(m_sink.seq(), 1);
        while (!m_stopping) {
            snd_seq_event_t* event = nullptr;
            const int result = snd_seq_event_input(m_sink.seq(), &event);
            if (result >= 0 && event && event->type == SND_SEQ_EVENT_NOTEON)
                m_received.fetch_add(1, std::memory_order_release);
            else if (result == -EAGAIN)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    const BenchClient& m_sink;
    std::atomic<bool> m_stopping{false};
    std::atomic<long> m_received{0};
    std::thread m_thread;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const BenchClient source("bench source", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ);
    const BenchClient sink("bench sink", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
    if (!source.active() || !sink.active()) {
        std::fprintf(stderr, "bench_alsa: no ALSA sequencer\n");
        return 1;
    }
    EventCounter echoes(sink);
    QProcess dump;
    dump.start(QStringLiteral("stdbuf"), {QStringLiteral("-oL"), QStringLiteral("aseqdump"), QStringLiteral("-p"),
                                          source.address()});
    MonitorSession monitor(QStringLiteral("bench source ") + source.address(),
                           QStringLiteral("bench sink ") + sink.address());
    DumpLineCounter dumped(dump, "Note on");
    if (!monitor.ready() || !dump.waitForStarted(5000) || !waitFor([&] { return dump.bytesAvailable() > 0; }, 10'000)) {
        std::fprintf(stderr, "bench_alsa: ports not found or aseqdump did not start\n");
        return 1;
    }

    EventList& list = *monitor.form().EventsList;
    long monitorRate = 0;
    long dumpRate = 0;
    bool monitorFailed = false;
    bool dumpFailed = false;
    for (const long rate : Rates) {
        const long count = std::lround(rate * BurstSeconds);
        const qsizetype rowsBefore = list.RowCount();
        const long echoesBefore = echoes.received();
        const long dumpedBefore = dumped.count();
        // The window keeps listing while the burst goes out.
        std::atomic<double> seconds{0};
        std::thread sender([&] { seconds = sendBurst(source, count, rate); });
        waitFor([&] { return seconds > 0; }, 600'000);
        sender.join();
        const double offered = count / seconds;
        const auto listed = [&] { return long(list.RowCount() - rowsBefore); };
        const auto complete = [&] { return listed() == count && echoes.received() - echoesBefore == count; };
        const bool monitorOk = waitFor(complete, SettleMilliseconds);
        const bool dumpOk = waitFor([&] { return dumped.count() - dumpedBefore == count; }, SettleMilliseconds);
        std::printf("rate=%ld offered=%.0f sent=%ld listed=%ld echoed=%ld dumped=%ld monitor=%s aseqdump=%s\n", rate,
                    offered, count, listed(), echoes.received() - echoesBefore, dumped.count() - dumpedBefore,
                    monitorOk ? "ok" : "lost/late", dumpOk ? "ok" : "lost/late");
        std::fflush(stdout);
        monitorFailed = monitorFailed || !monitorOk;
        dumpFailed = dumpFailed || !dumpOk;
        if (!monitorFailed)
            monitorRate = std::max(monitorRate, std::lround(offered));
        if (!dumpFailed)
            dumpRate = std::max(dumpRate, std::lround(offered));
        if (monitorFailed && dumpFailed)
            break;
    }
    std::printf("RESULT alsa monitor_to_aseqdump_ratio=%.2f monitor_msgs_per_s=%ld aseqdump_msgs_per_s=%ld\n",
                dumpRate ? double(monitorRate) / dumpRate : 0.0, monitorRate, dumpRate);
    dump.terminate();
    dump.waitForFinished(2000);
    return 0;
}
