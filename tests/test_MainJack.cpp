// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor window end to end over JACK: sources play into the chosen input port, the rows appear
// in the list, and thru hands the same bytes to a MIDI dump on the chosen output port.
#include "midi/DI_ZAVI_Vurezed.h"
#include "eventlist/EventList.h"
#include "monitor/Main.h"
#include "widgets/BitBtn.h"
#include "devices/SystemBackends.h"
#include "devices/SystemMidiDevices.h"
#include "settings/RegUtils.h"
#include "tests/support/DeviceLists.h"
#include "tests/support/ErrorBoxRecorder.h"
#include "tests/support/JackPeers.h"
#include "tests/support/PrivateJackServerTest.h"
#include "tests/support/SkippedCycles.h"
#include "tests/support/TempSettings.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A private server with a MIDI dump as the thru sink; the monitor's ports and thru are stored.
class MonitorOverJack : public PrivateJackServerTest {
protected:
    void setUpOnServer() override
    {
        sink = server->startClient("jack_midi_dump", {"monitor_sink"});
        ASSERT_TRUE(server->waitForPort("monitor_sink:input"));
        devices = std::make_unique<SystemMidiDevices>(systemMidiBackends());
    }

    // Stores the input whose name contains `source`, the dump as output, and thru on.
    void storePorts(const QString& source)
    {
        const int in = indexContaining(inputNames(*devices), source);
        const int out = indexContaining(outputNames(*devices), "monitor_sink");
        ASSERT_TRUE(in >= 0 && out >= 0);
        ASSERT_TRUE(WriteIntegerSetting(MidiInPortValueName, in));
        ASSERT_TRUE(WriteIntegerSetting(MidiOutPortValueName, out));
        ASSERT_TRUE(WriteIntegerSetting(MidiThruValueName, 1));
    }

    // The bytes of each event the dump printed so far: "  0: 92 3c 64 note on (...)" gives "92 3c 64".
    QStringList dumpedEvents()
    {
        dumped += sink->readAllStandardOutput();
        QStringList events;
        for (const QByteArray& line : dumped.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            bool timed = false;
            line.left(colon).trimmed().toLongLong(&timed);
            if (colon <= 0 || !timed)
                continue;
            QStringList bytes;
            for (const QByteArray& word : line.mid(colon + 1).simplified().split(' ')) {
                bool isByte = false;
                word.toInt(&isByte, 16);
                if (word.size() != 2 || !isByte)
                    break;
                bytes.append(QString::fromLatin1(word));
            }
            events.append(bytes.join(' '));
        }
        return events;
    }

    TempSettings settings;
    QProcess* sink = nullptr;
    QByteArray dumped;
    std::unique_ptr<SystemMidiDevices> devices;
    ErrorBoxRecorder boxes;
};

TEST_F(MonitorOverJack, SequencedNotesAreListedAndEchoedUnchanged)
{
    server->startClient("jack_midiseq", {"monitor_source", "24000", "0", "60", "8000", "12000", "63", "8000"});
    ASSERT_TRUE(server->waitForPort("monitor_source:out"));
    storePorts("monitor_source");
    {
        MidiUnit unit(*devices);
        TForm1 form;
        form.btnRun->click();
        ASSERT_TRUE(form.chkThru->isChecked());
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.EventsList->RowCount() >= 8; }, 10000))
            << "rows listed: " << form.EventsList->RowCount();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dumpedEvents().contains("90 3c 40"); }, 10000));

        for (qsizetype row = 0; row < 8; ++row) {
            const QString type = form.EventsList->CellText(row, 3);
            EXPECT_TRUE(type == "Note On" || type == "Note Off") << type.toStdString();
            const QString note = form.EventsList->CellText(row, 5);
            EXPECT_TRUE(note == "60 (C4)" || note == "63 (D#4)") << note.toStdString();
        }
        form.btnRun->click();
        form.close();
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(", ").toStdString();
}

// The window's thread hangs for two seconds while a player sends, and on until the echoes have
// come: every echo reaches the next client before it runs again, and then every message is listed.
TEST_F(MonitorOverJack, AHangingWindowDelaysNoEcho)
{
    JackEventPlayer player("hang_source");
    JackEventRecorder recorder("hang_sink");
    ASSERT_TRUE(player.ready() && recorder.ready());
    const int in = indexContaining(inputNames(*devices), "hang_source");
    const int out = indexContaining(outputNames(*devices), "hang_sink");
    ASSERT_TRUE(in >= 0 && out >= 0);
    ASSERT_TRUE(WriteIntegerSetting(MidiInPortValueName, in));
    ASSERT_TRUE(WriteIntegerSetting(MidiOutPortValueName, out));
    ASSERT_TRUE(WriteIntegerSetting(MidiThruValueName, 1));
    MidiUnit unit(*devices);
    TForm1 form;
    form.btnRun->click();
    ASSERT_TRUE(MIDI->InOpen && MIDI->OutOpen);
    constexpr size_t Notes = 500;
    std::vector<std::vector<MidiEvent>> cycles(Notes / 5);
    for (size_t c = 0; c < cycles.size(); ++c)
        for (unsigned char n = 0; n < 5; ++n)
            cycles[c].push_back({0x90, static_cast<unsigned char>(c % 128), static_cast<unsigned char>(n + 1)});
    const quint64 xrunsBefore = MIDI->losses().xruns;
    player.play(cycles);

    // The hang lasts two seconds at least, and until the player is through and its echoes have
    // come: whole cycles in order, one missing at most for each period the server skipped (an
    // xrun loses its events inside JACK, before the monitor or after it).
    const QDeadlineTimer hang(2000);
    const QDeadlineTimer bound(20000);
    std::optional<std::vector<size_t>> echoed;
    quint64 skipped = 0;
    const auto echoesCame = [&] {
        skipped = MIDI->losses().xruns - xrunsBefore;
        echoed = wholeCyclesIn(cycles, recorder.events());
        return player.done() && echoed && cycles.size() - echoed->size() <= skipped;
    };
    while ((!hang.hasExpired() || !echoesCame()) && !bound.hasExpired())
        QThread::msleep(10);
    ASSERT_TRUE(echoesCame()) << recorder.count() << " echoed, " << skipped << " xruns: echoes waited for the window";
    const size_t echoes = recorder.count();
    EXPECT_EQ(form.EventsList->RowCount(), 0);
    // Everything echoed is listed, once the window runs again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.EventsList->RowCount() >= qsizetype(echoes); }, 10000))
        << form.EventsList->RowCount() << " rows of " << echoes << " echoed";
    form.btnRun->click();
    form.close();
}

TEST_F(MonitorOverJack, EveryKindIsListedAndEchoedAsReceived)
{
    // Bytes in, one row each, and the same bytes the dump shows.
    const std::pair<std::vector<unsigned char>, QString> cases[] = {
        {{0x92, 0x3C, 0x64}, "92 3c 64"}, {{0xC3, 0x05}, "c3 05"}, {{0xF1, 0x10}, "f1 10"},
        {{0xF2, 0x01, 0x02}, "f2 01 02"}, {{0xF6}, "f6"},          {{0xF8}, "f8"},
        {{0xF4}, "f4"},                   {{0xF5}, "f5"},          {{0xF9}, "f9"},
        {{0xFD}, "fd"},                   {{0xF7}, "f7"},          {{0x3C, 0x40}, "3c 40"},
        {{0x40}, "40"},                   {{0x05, 0x07, 0x09}, "05 07 09"},
        // A faulty sender's top-bit data bytes stay in their message.
        {{0xB2, 0x80, 0x05}, "b2 80 05"}, {{0x90, 0xFF, 0x80}, "90 ff 80"},
    };
    JackEventPlayer source("monitor_kinds");
    ASSERT_TRUE(source.ready());
    storePorts("monitor_kinds");
    {
        MidiUnit unit(*devices);
        TForm1 form;
        form.btnRun->click();
        std::vector<MidiEvent> played;
        QStringList expected;
        for (const auto& [in, out] : cases) {
            played.push_back(in);
            expected.append(out);
        }
        // All the messages go in one cycle: a period the server skipped loses all of them, and
        // they are played again.
        qsizetype rowsBefore = 0;
        qsizetype dumpedBefore = 0;
        ASSERT_TRUE(succeedsUnlessSkipped([] { return MIDI->losses().xruns; }, [&] {
            rowsBefore = form.EventsList->RowCount();
            dumpedBefore = dumpedEvents().size();
            source.play({played});
            return QTest::qWaitFor([&] { return form.EventsList->RowCount() - rowsBefore >= qsizetype(played.size()); }, 10000)
                && QTest::qWaitFor([&] { return dumpedEvents().size() - dumpedBefore >= expected.size(); }, 10000);
        })) << "rows listed: " << form.EventsList->RowCount() << "; dumped: " << dumped.toStdString();
        EXPECT_EQ(dumpedEvents().mid(dumpedBefore), expected) << dumped.toStdString();
        EXPECT_EQ(form.EventsList->RowCount() - rowsBefore, qsizetype(played.size()));
        form.btnRun->click();
        form.close();
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(", ").toStdString();
}

TEST_F(MonitorOverJack, ArrivalTimesAreTheFramesTheSourceScheduled)
{
    // A loop of 24,000 frames: note 60 on at 0 and off at 8,000, note 63 on at 12,000 and off at
    // 20,000. So a note off comes 8,000 frames after the row before it, a note on 4,000.
    server->startClient("jack_midiseq", {"monitor_timed", "24000", "0", "60", "8000", "12000", "63", "8000"});
    ASSERT_TRUE(server->waitForPort("monitor_timed:out"));
    storePorts("monitor_timed");
    // The dummy driver's defaults.
    constexpr double FrameUs = 1e6 / 48000;
    constexpr double PeriodUs = 1024 * FrameUs;
    {
        MidiUnit unit(*devices);
        TForm1 form;
        form.btnRun->click();
        const MessageStore& rows = form.EventsList->Messages();
        // A period the server skipped loses the note in it, and the gap around it is no gap the
        // source scheduled: the rows that came meanwhile are left, and the next ones judged.
        QStringList faults;
        const bool timed = succeedsUnlessSkipped([] { return MIDI->losses().xruns; }, [&] {
            faults.clear();
            const qsizetype first = rows.Count();
            if (!QTest::qWaitFor([&] { return rows.Count() >= first + 9; }, 10000)) {
                faults.append(QStringLiteral("rows listed: %1").arg(rows.Count()));
                return false;
            }
            if (rows.TimeAt(first) < 0)
                faults.append(QStringLiteral("row %1 before the start").arg(first + 1));
            for (qsizetype ordinal = std::max<qsizetype>(first, 1); ordinal < first + 9; ++ordinal) {
                const qint64 delta = rows.TimeAt(ordinal) - rows.TimeAt(ordinal - 1);
                const bool noteOff = (rows.At(ordinal).Status & 0xF0) == 0x80;
                const double scheduledUs = (noteOff ? 8000 : 4000) * FrameUs;
                // Times are whole microseconds: one period off, rounded, is still within one period.
                if (delta < 0 || std::abs(double(delta) - scheduledUs) > PeriodUs + 1)
                    faults.append(QStringLiteral("row %1: %2 us after the row before, %3 scheduled")
                                      .arg(ordinal + 1).arg(delta).arg(scheduledUs));
            }
            return faults.isEmpty();
        });
        EXPECT_TRUE(timed) << faults.join("; ").toStdString();
        form.btnRun->click();
        form.close();
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(", ").toStdString();
}

}
