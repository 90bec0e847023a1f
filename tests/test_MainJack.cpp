// The monitor window end to end over JACK: a note sequencer plays into the chosen input port, the
// rows appear in the list, and thru hands the same bytes to a MIDI dump on the chosen output port.
#include "midi/DI_ZAVI_Vurezed.h"
#include "monitor/EventList.h"
#include "monitor/Main.h"
#include "widgets/BitBtn.h"
#include "devices/SystemBackends.h"
#include "devices/SystemMidiDevices.h"
#include "settings/RegUtils.h"
#include "tests/support/ErrorBoxRecorder.h"
#include "tests/support/JackServer.h"
#include "tests/support/TempSettings.h"

#include <QCheckBox>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// The position of the first device whose name contains `part`.
template <class CountFn, class NameFn>
std::optional<int> deviceIndex(CountFn count, NameFn name, const QString& part)
{
    for (quint32 i = 0; i < count(); ++i)
        if (name(i).contains(part))
            return int(i);
    return std::nullopt;
}

TEST(MonitorOverJack, SequencedNotesAreListedAndEchoedUnchanged)
{
    if (!JackServer::installed())
        GTEST_SKIP() << "jackd is not installed";
    TempSettings settings;
    JackServer server;
    ASSERT_TRUE(server.running());
    server.startClient("jack_midiseq", {"monitor_source", "24000", "0", "60", "8000", "12000", "63", "8000"});
    QProcess* sink = server.startClient("jack_midi_dump", {"monitor_sink"});
    ASSERT_TRUE(server.waitForPort("monitor_source:out"));
    ASSERT_TRUE(server.waitForPort("monitor_sink:input"));

    SystemMidiDevices devices(systemMidiBackends());
    const auto in = deviceIndex([&] { return devices.inGetNumDevs(); },
                                [&](quint32 i) { return devices.inGetDevName(i); }, "monitor_source");
    const auto out = deviceIndex([&] { return devices.outGetNumDevs(); },
                                 [&](quint32 i) { return devices.outGetDevName(i); }, "monitor_sink");
    ASSERT_TRUE(in && out);
    ASSERT_TRUE(WriteIntegerSetting(MidiInPortValueName, *in));
    ASSERT_TRUE(WriteIntegerSetting(MidiOutPortValueName, *out));
    ASSERT_TRUE(WriteIntegerSetting(MidiThruValueName, 1));

    ErrorBoxRecorder boxes;
    {
        MidiUnit unit(devices);
        TForm1 form;
        form.btnRun->click();
        ASSERT_TRUE(form.chkThru->isChecked());
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.EventsList->RowCount() >= 8; }, 10000))
            << "rows listed: " << form.EventsList->RowCount();
        QByteArray dumped;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (dumped += sink->readAllStandardOutput()).contains("90 3c 40"); }, 10000));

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

}
