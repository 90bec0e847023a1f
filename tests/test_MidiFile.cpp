// SPDX-License-Identifier: GPL-3.0-or-later
// Saving as a Standard MIDI File, read back by an independent reader (Debian's mido): every kind of
// message and long sysex arrive through the virtual MIDI driver at known times; the file holds the
// same bytes in the same order within one tick of their times, and leaves out what it cannot hold.
#include "midi/DI_ZAVI_Vurezed.h"
#include "eventlist/EventList.h"
#include "monitor/Main.h"
#include "eventlist/MidiFileSaver.h"
#include "settings/RegUtils.h"
#include "tests/support/ErrorBoxRecorder.h"
#include "tests/support/RunningMonitor.h"
#include "widgets/BitBtn.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr quint64 RunAtUs = 77'000'000;

using Bytes = std::vector<unsigned char>;

// One event as it arrives, and the message the file should hold for it from then on (none when
// the file leaves it out, or when a later event completes it).
struct Arrival {
    qint64 sinceRunUs;
    Bytes event;
    Bytes filed;
};

Bytes longSysex()
{
    Bytes bytes{0xF0, 0x41};
    for (int i = 0; i < 3000; ++i)
        bytes.push_back(static_cast<unsigned char>(i % 128));
    bytes.push_back(0xF7);
    return bytes;
}

const Bytes LongSysex = longSysex();

const Arrival Capture[] = {
    {1'000, {0x90, 0x3C, 0x64}, {0x90, 0x3C, 0x64}},
    {2'600, {0x80, 0x3C, 0x00}, {0x80, 0x3C, 0x00}},
    {3'000, {0xA1, 0x3C, 0x10}, {0xA1, 0x3C, 0x10}},
    {4'000, {0xB2, 0x07, 0x64}, {0xB2, 0x07, 0x64}},
    {5'000, {0xC3, 0x05}, {0xC3, 0x05}},
    {6'000, {0xD4, 0x40}, {0xD4, 0x40}},
    {7'000, {0xE5, 0x00, 0x40}, {0xE5, 0x00, 0x40}},
    {8'000, {0xF1, 0x23}, {0xF1, 0x23}},
    {9'000, {0xF2, 0x01, 0x02}, {0xF2, 0x01, 0x02}},
    {10'000, {0xF3, 0x05}, {0xF3, 0x05}},
    {11'000, {0xF6}, {0xF6}},
    {12'000, {0xF8}, {}},
    {12'500, {0xFE}, {}},
    {13'000, {0xF4}, {}},
    {13'500, {0xFD}, {}},
    {14'000, {0x3C, 0x64}, {}}, // data without a status byte
    {20'000, LongSysex, LongSysex},
    {30'000, {0xF0, 0x43, 0x10}, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7}},
    {31'000, {0x4C, 0x00, 0xF7}, {}},
    {40'000, {0xF0, 0x01, 0x02}, {}}, // ended by the next status byte: incomplete
    {41'250, {0x90, 0x40, 0x7F}, {0x90, 0x40, 0x7F}},
    {123'456'789, {0xB0, 0x40, 0x00}, {0xB0, 0x40, 0x00}},
};
constexpr int ListedRows = 18;
constexpr int StoredSysexBytes = 3003 + 6 + 3;
constexpr qsizetype LeftOut = 6;

QString hex(const Bytes& bytes)
{
    QStringList words;
    for (unsigned char byte : bytes)
        words.append(QStringLiteral("%1").arg(byte, 2, 16, QChar('0')));
    return words.join(' ');
}

class MidiFileSave : public ::testing::Test, protected RunningMonitor {
protected:
    MidiFileSave() : RunningMonitor({.clockUs = RunAtUs}) { EXPECT_TRUE(portsStored()); }

    ~MidiFileSave() override { form.reset(); }

    // What the independent reader finds in the file, one line per event.
    static QStringList readBack(const QString& path)
    {
        QProcess reader;
        reader.start(QStringLiteral(MIDI_FILE_READER), {path});
        EXPECT_TRUE(reader.waitForFinished(30000));
        EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        return QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    ErrorBoxRecorder boxes;
    QTemporaryDir folder;
};

TEST_F(MidiFileSave, EveryMessageAndSysexReadsBackInOrderWithinOneTickOfItsTime)
{
    for (const Arrival& arrival : Capture)
        devices.sendInput(0, arrival.event, RunAtUs + quint64(arrival.sinceRunUs));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return form->EventsList->RowCount() == ListedRows && MIDI->SysexLength == StoredSysexBytes;
    }, 5000)) << form->EventsList->RowCount() << " rows, " << MIDI->SysexLength << " sysex bytes";

    const QString path = folder.filePath("capture.mid");
    MidiFileCounts counts;
    ASSERT_TRUE(SaveMidiFile(*form->EventsList, path, form.get(), &counts));
    EXPECT_EQ(counts.leftOut, LeftOut);

    const QStringList lines = readBack(path);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "type 0 tracks 1 division 1000");
    EXPECT_EQ(lines[1], "0 tempo 500000");
    qsizetype line = 2;
    for (const Arrival& arrival : Capture) {
        if (arrival.filed.empty())
            continue;
        ASSERT_LT(line, lines.size()) << "missing: " << hex(arrival.filed).toStdString();
        const qsizetype space = lines[line].indexOf(' ');
        const qint64 tick = lines[line].left(space).toLongLong();
        EXPECT_EQ(lines[line].mid(space + 1), hex(arrival.filed)) << "event " << line - 1;
        EXPECT_LE(std::abs(tick * MidiFileTickUs - arrival.sinceRunUs), MidiFileTickUs) << "event " << line - 1;
        ++line;
    }
    EXPECT_EQ(line, lines.size());
    EXPECT_EQ(counts.written, line - 2);
    EXPECT_EQ(MidiFileSummaryText(counts),
              "15 messages saved. 6 left out that a MIDI file cannot hold as they came (real-time bytes, data "
              "without a status byte, undefined system bytes, incomplete sysex, sysex over 256 MiB).");
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(MidiFileSave, SelectedRowsAloneGoInWithoutTheSysex)
{
    for (const Arrival& arrival : Capture)
        devices.sendInput(0, arrival.event, RunAtUs + quint64(arrival.sinceRunUs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->EventsList->RowCount() == ListedRows; }, 5000));
    form->EventsList->SelectRow(0);
    form->EventsList->SelectRow(ListedRows - 1);

    const QString path = folder.filePath("selection.mid");
    ASSERT_TRUE(SaveMidiFile(*form->EventsList, path, form.get()));
    const QStringList lines = readBack(path);
    EXPECT_EQ(lines.mid(2), (QStringList{"2 90 3c 64", "246914 b0 40 00"}));
}

// What one variable-length quantity cannot hold: a longer gap goes over several deltas, and a sysex
// whose length field would need a fifth byte stays out.
TEST(MidiFileLimits, LongGapsGoOverSeveralDeltasAndOverlongSysexStaysOut)
{
    const struct {
        qint64 ticks;
        QByteArray delta;
    } gaps[] = {
        {0, QByteArray("\x00", 1)},
        {0x7F, "\x7F"},
        {0x80, QByteArray("\x81\x00", 2)},
        {MidiFileMaxVariable, "\xFF\xFF\xFF\x7F"},
        {MidiFileMaxVariable + 1, QByteArray("\xFF\xFF\xFF\x7F\xFF\x01\x00\x01", 8)},
        {2 * MidiFileMaxVariable + 0x80,
         QByteArray("\xFF\xFF\xFF\x7F\xFF\x01\x00\xFF\xFF\xFF\x7F\xFF\x01\x00\x81\x00", 16)},
    };
    for (const auto& gap : gaps)
        EXPECT_EQ(MidiFileDelta(gap.ticks).toHex(' '), gap.delta.toHex(' ')) << gap.ticks;

    const struct {
        qint64 length;
        bool held;
    } sysex[] = {
        {1, false}, {2, true}, {6, true}, {MidiFileMaxVariable + 1, true}, {MidiFileMaxVariable + 2, false},
    };
    for (const auto& message : sysex)
        EXPECT_EQ(MidiFileHoldsSysex(message.length), message.held) << message.length;
}

// The independent reader adds up the deltas over the empty text events to the gap's whole length.
TEST(MidiFileLimits, AReaderFindsAnEventAfterALongGapAtItsTime)
{
    const qint64 gap = 2 * MidiFileMaxVariable + 5;
    const QByteArray track = MidiFileDelta(gap) + QByteArray("\x90\x3C\x64\x00\xFF\x2F\x00", 7);
    QByteArray file("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x03\xE8MTrk", 18);
    for (int shift = 24; shift >= 0; shift -= 8)
        file.append(char((track.size() >> shift) & 0xFF));
    file.append(track);
    QTemporaryDir folder;
    QFile out(folder.filePath("gap.mid"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();

    QProcess reader;
    reader.start(QStringLiteral(MIDI_FILE_READER), {out.fileName()});
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              (QStringList{"type 0 tracks 1 division 1000", QStringLiteral("%1 90 3c 64").arg(gap)}));
}

// What the reader found: each event's tick and bytes, in file order.
struct FiledEvent {
    qint64 tick;
    QString bytes;
};

std::vector<FiledEvent> filedEvents(const QStringList& lines)
{
    std::vector<FiledEvent> events;
    for (const QString& line : lines.mid(2)) {
        const qsizetype space = line.indexOf(' ');
        events.push_back({line.left(space).toLongLong(), line.mid(space + 1)});
    }
    return events;
}

// Rows kept across Stop and Run, and sysex kept across Clear, count from other starts of the clock:
// the file puts them all on one line, each run at its own spacing, rows and sysex in arrival order.
TEST_F(MidiFileSave, RunsAndClearsKeepTheirSpacingAndTheArrivalOrderOfRowsAndSysex)
{
    const Bytes sysex{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    const auto receive = [&](quint64 atUs, const Bytes& event, int rows, qint64 sysexBytes) {
        devices.sendInput(0, event, atUs);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return form->EventsList->RowCount() == rows && MIDI->SysexLength == sysexBytes;
        }, 5000));
    };
    receive(RunAtUs + 1'000'000, sysex, 0, 6);
    receive(RunAtUs + 2'000'000, {0x90, 0x3C, 0x64}, 1, 6);
    devices.setClockUs(RunAtUs + 3'000'000);
    form->btnClear->click();
    receive(RunAtUs + 3'500'000, {0x90, 0x3D, 0x64}, 1, 6);
    receive(RunAtUs + 4'000'000, sysex, 1, 12);
    receive(RunAtUs + 4'500'000, {0x90, 0x3E, 0x64}, 2, 12);
    const QString cleared = folder.filePath("cleared.mid");
    ASSERT_TRUE(SaveMidiFile(*form->EventsList, cleared, form.get()));
    EXPECT_EQ(readBack(cleared).mid(2), (QStringList{"2000 f0 7e 7f 06 01 f7", "7000 90 3d 64", "8000 f0 7e 7f 06 01 f7",
                                                     "9000 90 3e 64"}));

    devices.setClockUs(RunAtUs + 5'000'000);
    form->btnRun->click();
    // The buffers handed back by the closing input come in before the next Run, as between clicks.
    QCoreApplication::processEvents();
    // The next run's input clock starts far below where the last one stopped.
    constexpr quint64 SecondRunAtUs = 1'000'000;
    devices.setClockUs(SecondRunAtUs);
    form->btnRun->click();
    receive(SecondRunAtUs + 100'000, {0x80, 0x3D, 0x00}, 3, 0);
    receive(SecondRunAtUs + 150'000, sysex, 3, 6);
    receive(SecondRunAtUs + 200'000, {0x80, 0x3E, 0x00}, 4, 6);
    const QString runs = folder.filePath("runs.mid");
    ASSERT_TRUE(SaveMidiFile(*form->EventsList, runs, form.get()));

    const std::vector<FiledEvent> events = filedEvents(readBack(runs));
    ASSERT_EQ(events.size(), 5u);
    const QStringList order{"90 3d 64", "90 3e 64", "80 3d 00", "f0 7e 7f 06 01 f7", "80 3e 00"};
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(events[i].bytes, order[qsizetype(i)]) << "event " << i;
    // The file starts at Clear, where the clock started for the rows kept; the sysex before is gone.
    EXPECT_EQ(events[0].tick, 1000);
    EXPECT_EQ(events[1].tick, 3000);
    // Stopped 0.5 s after the last row, and run again after a pause the test does not fix.
    EXPECT_GE(events[2].tick, 3000 + 1000 + 200);
    EXPECT_EQ(events[3].tick - events[2].tick, 100);
    EXPECT_EQ(events[4].tick - events[2].tick, 200);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

} // namespace
