// SPDX-License-Identifier: GPL-3.0-or-later
// Saves an event list of 5M rows (every kind of message) as tab-separated text and as a MIDI file
// through the real savers, progress dialog included, and prints how long each took and the sizes.
#include "eventlist/EventList.h"
#include "eventlist/ListSaver.h"
#include "eventlist/MidiFileSaver.h"
#include "widgets/ErrorBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr qsizetype TotalRows = 5'000'000;

const char16_t* const Captions[] = {
    u"", u"#", u"     Hex    \u00B7   Decimal   \u00B7           Binary          ", u"Type", u"Chn", u"Value 1", u"Value 2",
};
const int Widths[] = {0, 70, 400, 142, 70, 170, 70};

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
    const QString Path = Folder.filePath(QStringLiteral("list.txt"));
    QElapsedTimer Timer;
    Timer.start();
    const bool Saved = SaveList(List, Path, ListFileFormat::TabSeparated, &Owner);
    const double Seconds = Timer.nsecsElapsed() / 1e9;
    const QString MidiPath = Folder.filePath(QStringLiteral("list.mid"));
    Timer.start();
    MidiFileCounts Counts;
    const bool MidiSaved = SaveMidiFile(List, MidiPath, &Owner, &Counts);
    const double MidiSeconds = Timer.nsecsElapsed() / 1e9;
    if (!Saved || !MidiSaved || Failed) {
        std::printf("RESULT save failed\n");
        return 1;
    }
    std::printf("  file_bytes=%lld mid_bytes=%lld mid_messages=%lld mid_left_out=%lld\n",
                static_cast<long long>(QFileInfo(Path).size()), static_cast<long long>(QFileInfo(MidiPath).size()),
                static_cast<long long>(Counts.written), static_cast<long long>(Counts.leftOut));
    std::printf("RESULT save rows=%lld seconds=%.2f mid_seconds=%.2f\n", static_cast<long long>(TotalRows), Seconds,
                MidiSeconds);
    return 0;
}
