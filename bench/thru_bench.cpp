// Thru latency: jack_midi_latency_test through a copy-only JACK client (the floor: one period) and
// then through the monitor's thru (the real window in this process), on the running JACK server.
//   bench_thru <period> <path of bench_jack_copy>
#include "bench/MonitorSession.h"
#include "bench/WaitFor.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Samples = 400;
constexpr int TestMilliseconds = 60'000;
const QString TesterOut = QStringLiteral("jack_midi_latency_test:out");
const QString TesterIn = QStringLiteral("jack_midi_latency_test:in");

struct Latency {
    double MedianMs = -1;
    double P99Ms = -1;
};

// One bin of the tester's latency plot: "9.7 - 9.8 ms: 62".
struct Bin {
    double Low;
    double High;
    long Count;
};

double Quantile(const std::vector<Bin>& Bins, long Total, double Fraction)
{
    long Seen = 0;
    for (const Bin& Each : Bins) {
        Seen += Each.Count;
        if (Seen >= Fraction * Total)
            return (Each.Low + Each.High) / 2;
    }
    return -1;
}

Latency ReadPlot(const QString& Output)
{
    const qsizetype PlotStart = Output.indexOf(QStringLiteral("Latency Plot:"));
    if (PlotStart < 0)
        return {};
    static const QRegularExpression Line(QStringLiteral(R"(^([\d.]+) - ([\d.]+) ms: (\d+)$)"),
                                         QRegularExpression::MultilineOption);
    std::vector<Bin> Bins;
    long Total = 0;
    for (const auto& Match : Line.globalMatch(Output.mid(PlotStart))) {
        Bins.push_back({Match.captured(1).toDouble(), Match.captured(2).toDouble(), Match.captured(3).toLong()});
        Total += Bins.back().Count;
    }
    if (Total == 0)
        return {};
    return {Quantile(Bins, Total, 0.5), Quantile(Bins, Total, 0.99)};
}

bool Connect(const QString& From, const QString& To)
{
    return QProcess::execute(QStringLiteral("jack_connect"), {From, To}) == 0;
}

bool WaitForPort(const QString& Port)
{
    return WaitFor([&] {
        QProcess List;
        List.start(QStringLiteral("jack_lsp"), {});
        List.waitForFinished(5000);
        return QString::fromUtf8(List.readAllStandardOutput()).split('\n').contains(Port);
    }, 10'000);
}

QProcess* StartTester(QObject* Parent)
{
    auto* Tester = new QProcess(Parent);
    Tester->setProcessChannelMode(QProcess::MergedChannels);
    Tester->start(QStringLiteral("jack_midi_latency_test"),
                  {QStringLiteral("-s"), QString::number(Samples), QStringLiteral("-t"), QStringLiteral("20")});
    return Tester;
}

Latency Finish(QProcess* Tester)
{
    QString Output;
    WaitFor([&] {
        Output += QString::fromUtf8(Tester->readAll());
        return Tester->state() == QProcess::NotRunning;
    }, TestMilliseconds);
    Output += QString::fromUtf8(Tester->readAll());
    if (Tester->state() != QProcess::NotRunning) {
        Tester->kill();
        Tester->waitForFinished();
    }
    const Latency Measured = ReadPlot(Output);
    if (Measured.MedianMs < 0)
        std::fprintf(stderr, "bench_thru: no latency plot in:\n%s\n", qPrintable(Output));
    return Measured;
}

Latency MeasureFloor(const QString& CopyProgram)
{
    QObject Owner;
    auto* Copy = new QProcess(&Owner);
    Copy->start(CopyProgram, {QStringLiteral("bench_copy")});
    QProcess* Tester = StartTester(&Owner);
    if (!WaitForPort(QStringLiteral("bench_copy:out")) || !WaitForPort(TesterIn))
        return {};
    Connect(TesterOut, QStringLiteral("bench_copy:in"));
    Connect(QStringLiteral("bench_copy:out"), TesterIn);
    const Latency Measured = Finish(Tester);
    Copy->terminate();
    Copy->waitForFinished(2000);
    return Measured;
}

Latency MeasureMonitor()
{
    QObject Owner;
    QProcess* Tester = StartTester(&Owner);
    if (!WaitForPort(TesterIn))
        return {};
    MonitorSession Monitor(TesterOut, TesterIn);
    if (!Monitor.running())
        return {};
    return Finish(Tester);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_thru <period> <bench_jack_copy>\n");
        return 2;
    }
    const Latency Floor = MeasureFloor(QString::fromLocal8Bit(argv[2]));
    const Latency Monitor = MeasureMonitor();
    std::printf("RESULT thru period=%s floor_ms=%.2f monitor_median_ms=%.2f monitor_p99_ms=%.2f\n", argv[1],
                Floor.MedianMs, Monitor.MedianMs, Monitor.P99Ms);
    return Floor.MedianMs < 0 || Monitor.MedianMs < 0 ? 1 : 0;
}
