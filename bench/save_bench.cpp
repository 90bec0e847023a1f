// SPDX-License-Identifier: GPL-3.0-or-later
// Saves an event list of 5M rows (every kind of message) as tab-separated text and as a MIDI file,
// and a full sysex store of 1 GiB as a MIDI file, through the real savers, progress dialog included,
// and prints how long each took, the sizes, and the memory the sysex save took beyond the store.
#include "eventlist/EventList.h"
#include "eventlist/ListSaver.h"
#include "eventlist/MidiFileSaver.h"
#include "midi/SysexStore.h"
#include "monitor/StoredSysex.h"
#include "widgets/ErrorBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr qsizetype TotalRows = 5'000'000;

const char16_t* const Captions[] = {
    u"", u"#", u"     Hex    \u00B7   Decimal   \u00B7           Binary          ", u"Type", u"Chn", u"Value 1", u"Value 2",
};
const int Widths[] = {0, 70, 400, 142, 70, 170, 70};

constexpr qsizetype SysexMessageBytes = qsizetype(1) << 20;

// The memory the process holds now, and the most it held, in MiB.
qint64 residentMiB()
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    long long pages = 0, resident = 0;
    if (statm) {
        if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE) / (1 << 20);
}

qint64 peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Fills `store` to its bound with complete messages of 1 MiB, one every 10 ms.
void fillSysex(SysexStore& store)
{
    for (qsizetype message = 0; store.takes(SysexMessageBytes); ++message) {
        store.beginRun(message * 10'000);
        store.append(char(0xF0));
        for (qsizetype i = 2; i < SysexMessageBytes; ++i)
            store.append(char(i % 128));
        store.append(char(0xF7));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    QWidget Owner;
    EventList List(&Owner);
    for (int Column = 0; Column < 7; ++Column)
        List.AddColumn(QString::fromUtf16(Captions[Column]), Widths[Column]);
    // Every status byte with varying data, so that every decoding path is taken.
    for (qsizetype Row = 0; Row < TotalRows; ++Row)
        List.InsertMessage(quint8(0x80 + Row % 128), quint8(Row % 128), quint8((Row / 128) % 128), Row * 2);
    Owner.show();

    bool Failed = false;
    SetErrorBoxCatcher([&](QWidget*, const QString& Text, ErrorBoxIcon) {
        std::fprintf(stderr, "%s\n", qPrintable(Text));
        Failed = true;
    });
    QTemporaryDir Folder;
    // The store alone in a list of its own: the file holds the sysex and nothing else.
    EventList SysexList(&Owner);
    SysexStore Store;
    fillSysex(Store);
    SysexList.setSysexSource([&] { return ReadStoredSysex(Store, &Owner); });
    const QString SysexPath = Folder.filePath(QStringLiteral("sysex.mid"));
    const qint64 BeforeMiB = residentMiB();
    QElapsedTimer Timer;
    Timer.start();
    const bool SysexSaved = SaveMidiFile(SysexList, SysexPath, &Owner);
    const double SysexSeconds = Timer.nsecsElapsed() / 1e9;
    const qint64 PeakMiB = peakResidentMiB();
    const QString Path = Folder.filePath(QStringLiteral("list.txt"));
    Timer.start();
    const bool Saved = SaveList(List, Path, ListFileFormat::TabSeparated, &Owner);
    const double Seconds = Timer.nsecsElapsed() / 1e9;
    const QString MidiPath = Folder.filePath(QStringLiteral("list.mid"));
    Timer.start();
    MidiFileCounts Counts;
    const bool MidiSaved = SaveMidiFile(List, MidiPath, &Owner, &Counts);
    const double MidiSeconds = Timer.nsecsElapsed() / 1e9;

    if (!Saved || !MidiSaved || !SysexSaved || Failed) {
        std::printf("RESULT save failed\n");
        return 1;
    }
    std::printf("  file_bytes=%lld mid_bytes=%lld mid_messages=%lld mid_left_out=%lld\n",
                static_cast<long long>(QFileInfo(Path).size()), static_cast<long long>(QFileInfo(MidiPath).size()),
                static_cast<long long>(Counts.written), static_cast<long long>(Counts.leftOut));
    std::printf("  sysex_bytes=%lld sysex_mid_bytes=%lld resident_mib_before_sysex_save=%lld peak_mib=%lld\n",
                static_cast<long long>(Store.byteCount()), static_cast<long long>(QFileInfo(SysexPath).size()),
                static_cast<long long>(BeforeMiB), static_cast<long long>(PeakMiB));
    std::printf("RESULT save rows=%lld seconds=%.2f mid_seconds=%.2f sysex_mid_seconds=%.2f\n",
                static_cast<long long>(TotalRows), Seconds, MidiSeconds, SysexSeconds);
    return 0;
}
