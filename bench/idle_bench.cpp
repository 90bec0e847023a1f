// SPDX-License-Identifier: GPL-3.0-or-later
// Idle cost: the process CPU of the real monitor window (running, thru on) without input, then with a
// MIDI clock at 48 messages a second, each the median of three windows of ten seconds; with the
// clock also the share of the UI thread alone (the rest being the driver's and the display's
// threads), and how often the UI thread woke, there and at 100,000 messages a second: a count that,
// unlike the time each wake-up costs, does not depend on the machine's load. The clock comes from a JACK client in a process of its own (this
// program, started with --clock), so that its periods are not counted as the monitor's. Needs a
// running JACK server.
#include "bench/Median.h"
#include "bench/MonitorSession.h"
#include "tests/support/WaitFor.h"
#include "eventlist/EventList.h"
#include "monitor/Main.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr double ClockRate = 48.0;
// A stream far past what a person reads: the window still wakes at most once a beat.
constexpr double FloodRate = 100'000.0;
constexpr int MeasureMilliseconds = 10'000;
constexpr int Windows = 3;
constexpr int SettleMilliseconds = 1'000;

// "bench_clock:out" sends one clock byte every 1/ClockRate s of JACK's frame time once started;
// "bench_clock:in" takes the monitor's thru and drops it.
class ClockSource {
public:
    ClockSource()
    {
        m_client = jack_client_open("bench_clock", JackNoStartServer, nullptr);
        if (!m_client)
            return;
        m_out = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        m_in = jack_port_register(m_client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        m_sampleRate = jack_get_sample_rate(m_client);
        jack_set_process_callback(m_client, &ClockSource::process, this);
        m_active = m_out && m_in && jack_activate(m_client) == 0;
    }
    ~ClockSource()
    {
        if (m_client)
            jack_client_close(m_client);
    }
    ClockSource(const ClockSource&) = delete;
    ClockSource& operator=(const ClockSource&) = delete;

    bool active() const { return m_active; }
    // Sends `rate` clock bytes a second from the next cycle on.
    void start(double rate)
    {
        m_framesPerTick.store(m_sampleRate / rate);
        m_running.store(true, std::memory_order_release);
    }

private:
    static int process(jack_nframes_t frames, void* self)
    {
        static_cast<ClockSource*>(self)->cycle(frames);
        return 0;
    }
    void cycle(jack_nframes_t frames)
    {
        void* out = jack_port_get_buffer(m_out, frames);
        jack_midi_clear_buffer(out);
        if (!m_running.load(std::memory_order_acquire))
            return;
        const double first = jack_last_frame_time(m_client);
        if (m_nextFrame < 0)
            m_nextFrame = first;
        const unsigned char clock = 0xF8;
        const double framesPerTick = m_framesPerTick.load();
        for (; m_nextFrame < first + frames; m_nextFrame += framesPerTick)
            jack_midi_event_write(out, jack_nframes_t(m_nextFrame - first), &clock, 1);
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_out = nullptr;
    jack_port_t* m_in = nullptr;
    bool m_active = false;
    double m_sampleRate = 48000;
    std::atomic<double> m_framesPerTick{1000};
    std::atomic<bool> m_running{false};
    // The process thread's own: the frame of the next clock byte, -1 before the first.
    double m_nextFrame = -1;
};

// The clock's own process: "ready" once its ports are there, sends at the rate each line on standard
// input gives, ends when standard input closes.
int runClock()
{
    ClockSource clock;
    if (!clock.active())
        return 1;
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line))
        clock.start(std::stod(line));
    return 0;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The calling thread's own: the window's event loop runs on it.
double uiThreadCpuSeconds()
{
    timespec spent{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return spent.tv_sec + spent.tv_nsec / 1e9;
}

// Each time the thread waited (for input, a timer or the display) and was woken again.
long uiThreadWakeups()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

struct CpuShare {
    double process = 0; // percent of one core
    double uiThread = 0;
    double uiWakeupsPerSecond = 0;
};

// The window's own event loop, not a polling one, for that long; the share of a core it took.
CpuShare cpuShareOver(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    const double processBefore = processCpuSeconds();
    const double uiBefore = uiThreadCpuSeconds();
    const long wakeupsBefore = uiThreadWakeups();
    wall.start();
    loop.exec();
    const double seconds = wall.nsecsElapsed() / 1e9;
    return {100.0 * (processCpuSeconds() - processBefore) / seconds, 100.0 * (uiThreadCpuSeconds() - uiBefore) / seconds,
            (uiThreadWakeups() - wakeupsBefore) / seconds};
}

// On a shared virtual machine the cost of a wake-up can swing threefold from one minute to the
// next: one window alone may land on either side of a target.
CpuShare medianShareOver(int milliseconds)
{
    std::vector<CpuShare> shares(Windows);
    for (CpuShare& share : shares)
        share = cpuShareOver(milliseconds);
    const auto median = [&shares](double CpuShare::*part) {
        std::vector<double> values;
        for (const CpuShare& share : shares)
            values.push_back(share.*part);
        return Median(values);
    };
    return {median(&CpuShare::process), median(&CpuShare::uiThread), median(&CpuShare::uiWakeupsPerSecond)};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--clock") == 0)
        return runClock();

    QApplication app(argc, argv);
    QProcess clock;
    clock.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--clock")});
    if (!clock.waitForReadyRead(10'000)) {
        std::fprintf(stderr, "bench_idle: the clock client did not start (no JACK server?)\n");
        return 1;
    }
    int status = 0;
    {
        MonitorSession monitor(QStringLiteral("bench_clock:out"), QStringLiteral("bench_clock:in"));
        if (!monitor.ready()) {
            std::fprintf(stderr, "bench_idle: ports not found\n");
            status = 1;
        } else {
            const EventList& list = *monitor.form().EventsList;
            waitFor([] { return false; }, SettleMilliseconds);
            const CpuShare quiet = medianShareOver(MeasureMilliseconds);
            const qsizetype quietRows = list.RowCount();
            clock.write(QByteArray::number(ClockRate) + '\n');
            waitFor([&] { return list.RowCount() > quietRows; }, SettleMilliseconds);
            const qsizetype rowsBefore = list.RowCount();
            const CpuShare clocked = medianShareOver(MeasureMilliseconds);
            const double rate = (list.RowCount() - rowsBefore) * 1000.0 / (Windows * MeasureMilliseconds);
            clock.write(QByteArray::number(FloodRate, 'f', 0) + '\n');
            waitFor([] { return false; }, SettleMilliseconds);
            const qsizetype floodBefore = list.RowCount();
            const CpuShare flooded = medianShareOver(MeasureMilliseconds);
            const double floodRate = (list.RowCount() - floodBefore) * 1000.0 / (Windows * MeasureMilliseconds);
            std::printf("idle: %lld rows while quiet, %.1f rows/s while clocked, %.0f rows/s while flooded\n",
                        static_cast<long long>(quietRows), rate, floodRate);
            std::printf("RESULT idle cpu_percent_at_0_msgs_per_s=%.2f cpu_percent_at_48_msgs_per_s=%.2f "
                        "ui_thread_percent_at_48_msgs_per_s=%.2f ui_wakeups_per_s_at_48_msgs_per_s=%.0f "
                        "ui_wakeups_per_s_at_100000_msgs_per_s=%.0f\n",
                        quiet.process, clocked.process, clocked.uiThread, clocked.uiWakeupsPerSecond,
                        flooded.uiWakeupsPerSecond);
        }
    }
    clock.closeWriteChannel();
    if (!clock.waitForFinished(5000))
        clock.kill();
    return status;
}
