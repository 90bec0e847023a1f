// SPDX-License-Identifier: GPL-3.0-or-later
// Loss-free rate: bursts of note messages at rising rates from a JACK source of our own into the
// monitor (the real window in this process, thru on, echoing into a counting sink of ours) and, in
// the same run, into jack_midi_dump. A rate counts for a receiver when every message of its burst
// is accounted for within a second after the burst ends. Needs a running JACK server.
#include "bench/MonitorSession.h"
#include "bench/WaitFor.h"
#include "monitor/EventList.h"
#include "monitor/Main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace {

constexpr double BurstSeconds = 0.5;
constexpr int SettleMilliseconds = 1000;
constexpr long Rates[] = {12'000, 16'000, 20'000, 24'000, 50'000, 100'000, 150'000, 200'000, 250'000,
                          300'000, 350'000, 400'000, 450'000, 500'000};

// Sends one burst at a time, spread evenly over its periods and evenly within each period,
// and counts what comes back on its sink.
class BurstSource {
public:
    BurstSource()
    {
        Client = jack_client_open("bench_source", JackNoStartServer, nullptr);
        if (!Client)
            return;
        Out = jack_port_register(Client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        Sink = jack_port_register(Client, "sink", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(Client, &BurstSource::Process, this);
        Active = Out && Sink && jack_activate(Client) == 0;
    }
    ~BurstSource()
    {
        if (Client)
            jack_client_close(Client);
    }

    bool active() const { return Active; }
    jack_client_t* client() const { return Client; }
    double periodsPerSecond() const { return double(jack_get_sample_rate(Client)) / jack_get_buffer_size(Client); }

    // Starts a burst of Messages over Periods periods.
    void start(long Messages, long Periods)
    {
        BurstMessages = Messages;
        BurstPeriods = Periods;
        Sent = 0;
        Finished = false;
        Requested.fetch_add(1, std::memory_order_release);
    }
    bool finished() const { return Finished.load(std::memory_order_acquire); }
    // From the start of the burst's first period to the end of its last, by JACK's clock: a loaded
    // machine can stretch a burst, and then its real rate is lower than asked.
    double seconds() const { return double(LastUs - FirstUs) / 1e6 + 1.0 / periodsPerSecond(); }
    long sent() const { return Sent.load(std::memory_order_acquire); }
    long received() const { return Received.load(std::memory_order_acquire); }

private:
    static int Process(jack_nframes_t Frames, void* Self)
    {
        static_cast<BurstSource*>(Self)->Cycle(Frames);
        return 0;
    }

    void Cycle(jack_nframes_t Frames)
    {
        void* SinkBuffer = jack_port_get_buffer(Sink, Frames);
        Received.fetch_add(jack_midi_get_event_count(SinkBuffer), std::memory_order_release);

        void* OutBuffer = jack_port_get_buffer(Out, Frames);
        jack_midi_clear_buffer(OutBuffer);
        const unsigned Request = Requested.load(std::memory_order_acquire);
        if (Request != Served) {
            Served = Request;
            Period = 0;
            Due = 0;
        }
        if (Period >= BurstPeriods || Finished.load(std::memory_order_relaxed))
            return;
        if (Period == 0)
            FirstUs = jack_get_time();
        LastUs = jack_get_time();
        ++Period;
        const long Target = BurstMessages * Period / BurstPeriods;
        const long Count = Target - Due;
        Due = Target;
        long Written = 0;
        for (long Index = 0; Index < Count; ++Index) {
            const auto Time = jack_nframes_t(Index * Frames / Count);
            const unsigned char Note[3] = {0x90, static_cast<unsigned char>((Due + Index) & 0x7F), 0x40};
            if (jack_midi_event_write(OutBuffer, Time, Note, 3) == 0)
                ++Written;
        }
        Sent.fetch_add(Written, std::memory_order_release);
        if (Period == BurstPeriods)
            Finished.store(true, std::memory_order_release);
    }

    jack_client_t* Client = nullptr;
    jack_port_t* Out = nullptr;
    jack_port_t* Sink = nullptr;
    bool Active = false;
    long BurstMessages = 0;
    long BurstPeriods = 1;
    std::atomic<unsigned> Requested{0};
    std::atomic<long> Sent{0};
    std::atomic<long> Received{0};
    std::atomic<bool> Finished{true};
    // The process thread's own.
    unsigned Served = 0;
    long Period = 0;
    long Due = 0;
    jack_time_t FirstUs = 0;
    jack_time_t LastUs = 0;
};

// Lines of jack_midi_dump's output that hold one of our note messages.
class DumpCounter {
public:
    explicit DumpCounter(QProcess& Dump) : Dump(Dump) {}
    long count()
    {
        Pending += Dump.readAllStandardOutput();
        const qsizetype End = Pending.lastIndexOf('\n');
        if (End >= 0) {
            Lines += Pending.left(End + 1).count("90 ");
            Pending.remove(0, End + 1);
        }
        return Lines;
    }

private:
    QProcess& Dump;
    QByteArray Pending;
    long Lines = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    BurstSource Source;
    if (!Source.active()) {
        std::fprintf(stderr, "bench_rate: no JACK server\n");
        return 1;
    }
    QProcess Dump;
    Dump.start(QStringLiteral("stdbuf"), {QStringLiteral("-oL"), QStringLiteral("jack_midi_dump"),
                                          QStringLiteral("bench_dump")});
    MonitorSession Monitor(QStringLiteral("bench_source:out"), QStringLiteral("bench_source:sink"));
    if (!Monitor.ready() || !WaitFor([&] {
            return jack_port_by_name(Source.client(), "bench_dump:input") != nullptr;
        }, 5000)) {
        std::fprintf(stderr, "bench_rate: ports not found\n");
        return 1;
    }
    jack_connect(Source.client(), "bench_source:out", "bench_dump:input");
    WaitFor([] { return false; }, 300);

    DumpCounter Dumped(Dump);
    EventList& List = *Monitor.form().EventsList;
    long MonitorRate = 0;
    long DumpRate = 0;
    bool MonitorFailed = false;
    bool DumpFailed = false;
    for (const long Rate : Rates) {
        const long Periods = std::lround(BurstSeconds * Source.periodsPerSecond());
        const long Messages = std::lround(Rate * Periods / Source.periodsPerSecond());
        const qsizetype RowsBefore = List.RowCount();
        const long EchoesBefore = Source.received();
        const long DumpedBefore = Dumped.count();
        Source.start(Messages, Periods);
        WaitFor([&] { return Source.finished(); }, 60'000);
        const long Sent = Source.sent();
        const double Offered = Sent / Source.seconds();
        const auto Complete = [&] {
            return List.RowCount() - RowsBefore == Sent && Source.received() - EchoesBefore == Sent;
        };
        QElapsedTimer SinceBurst;
        SinceBurst.start();
        const bool MonitorOk = WaitFor(Complete, SettleMilliseconds);
        const bool DumpOk = WaitFor([&] { return Dumped.count() - DumpedBefore == Sent; },
                                    std::max<int>(0, SettleMilliseconds - int(SinceBurst.elapsed())));
        // Whatever is still in flight lands before the next burst.
        WaitFor([&] { return Complete() && Dumped.count() - DumpedBefore >= Sent; }, 2000);
        std::printf("rate=%ld offered=%.0f sent=%ld listed=%lld echoed=%ld dumped=%ld monitor=%s dump=%s\n", Rate,
                    Offered, Sent, static_cast<long long>(List.RowCount() - RowsBefore), Source.received() - EchoesBefore,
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
