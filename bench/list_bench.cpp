// SPDX-License-Identifier: GPL-3.0-or-later
// Grows the event list of the shown main window to 5M rows, each message handed to the window
// procedure as the input device's notification with its arrival time; prints the cost of one
// insert and the bytes per row.
#include "bench/Median.h"
#include "bench/VirtualMonitor.h"
#include "eventlist/EventList.h"
#include "tests/support/VirtualMidiDevices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr qsizetype TotalRows = 5'000'000;
constexpr qsizetype RowsPerRepaint = 1000;
constexpr qsizetype BlocksPerSample = 20;

// Resident memory from /proc/self/statm, in bytes.
qint64 ResidentBytes()
{
    QFile Statm(QStringLiteral("/proc/self/statm"));
    if (!Statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> Fields = Statm.readAll().split(' ');
    return Fields.size() > 1 ? Fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    VirtualMidiDevices Devices;
    VirtualMonitor Monitor(Devices, false);
    EventList& List = *Monitor.form().EventsList;
    QCoreApplication::processEvents();
    List.viewport()->repaint();

    const qint64 ResidentBefore = ResidentBytes();
    std::vector<double> MicrosPerInsert;
    MicrosPerInsert.reserve(TotalRows / RowsPerRepaint);
    QElapsedTimer Timer;
    for (qsizetype Done = 0; Done < TotalRows; Done += RowsPerRepaint) {
        Timer.start();
        for (qsizetype Index = Done; Index < Done + RowsPerRepaint; ++Index)
            // Arriving 2 microseconds apart, as at the fastest JACK delivers: a time is stored with each.
            Monitor.HandToWindow(quint8(0x80 + Index % 0x70), quint8(Index % 128), quint8(Index * 7 % 128),
                                 quint64(Index) * 2);
        QCoreApplication::processEvents();
        List.viewport()->repaint();
        MicrosPerInsert.push_back(static_cast<double>(Timer.nsecsElapsed()) / 1000.0 / RowsPerRepaint);
        if ((Done + RowsPerRepaint) % 1'000'000 == 0)
            std::printf("rows=%lld us_per_insert=%.3f rss_mb=%.1f\n", static_cast<long long>(Done + RowsPerRepaint),
                        MicrosPerInsert.back(), ResidentBytes() / 1048576.0);
    }
    const qint64 ResidentAfter = ResidentBytes();

    // The first twenty blocks end between rows 1,000 and 20,000, around 10k; the last twenty end at 5M.
    // Medians of per-insert microseconds over each run of blocks: steady against one-off stalls.
    const std::vector<double> Around10k(MicrosPerInsert.begin(), MicrosPerInsert.begin() + BlocksPerSample);
    const std::vector<double> Around5M(MicrosPerInsert.end() - BlocksPerSample, MicrosPerInsert.end());
    const double Insert10k = Median(Around10k);
    const double Insert5M = Median(Around5M);
    const double BytesPerRow = static_cast<double>(ResidentAfter - ResidentBefore) / TotalRows;
    std::printf("RESULT list insert_us_10k=%.3f insert_us_5M=%.3f ratio=%.3f bytes_per_row=%.2f\n", Insert10k,
                Insert5M, Insert5M / Insert10k, BytesPerRow);
    return 0;
}
