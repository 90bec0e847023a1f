// SPDX-License-Identifier: GPL-3.0-or-later
// Arrival times in the monitor window: the "Time" and "Delta" columns from the input's clock,
// switched from the header's menu and stored, carried by Copy, restarted by Run and Clear, and
// the sysex window's times; over the virtual MIDI driver and a temporary settings store.
#include "midi/DI_ZAVI_Vurezed.h"
#include "eventlist/EventList.h"
#include "monitor/Main.h"
#include "eventlist/RowLine.h"
#include "sysex/SysexListModel.h"
#include "sysex/SysexWatch.h"
#include "sysex/SysexWindow.h"
#include "settings/RegUtils.h"
#include "tests/support/ErrorBoxRecorder.h"
#include "tests/support/RunningMonitor.h"
#include "widgets/BitBtn.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr quint64 RunAtUs = 5'000'000;

class TimeColumns : public ::testing::Test, protected RunningMonitor {
protected:
    TimeColumns() : RunningMonitor({.clockUs = RunAtUs})
    {
        EXPECT_TRUE(portsStored());
        EXPECT_TRUE(MIDI->InOpen);
    }

    ~TimeColumns() override { form.reset(); }

    void create()
    {
        monitor.restart();
        EXPECT_TRUE(MIDI->InOpen);
    }

    // Sends a note at `arrivalUs` on the input's clock and waits until it is listed.
    void receiveAt(quint64 arrivalUs)
    {
        const qsizetype rows = form->EventsList->RowCount();
        devices.sendInput(0, {0x90, 0x3C, 0x64}, arrivalUs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->EventsList->RowCount() > rows; }, 5000));
    }

    // Picks `caption` in the header's context menu, as the user would.
    void pickInHeaderMenu(const QString& caption)
    {
        QTimer::singleShot(0, form.get(), [caption] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                if (action->text() == caption)
                    action->trigger();
            menu->close();
        });
        QHeaderView* header = form->EventsList->Header();
        emit header->customContextMenuRequested(QPoint(10, 5));
    }

    ErrorBoxRecorder boxes;
};

TEST_F(TimeColumns, RowsShowTheirArrivalSinceRunAndTheGapToTheRowBefore)
{
    struct Case {
        quint64 sinceRunUs;
        const char* time;
        const char* delta;
    };
    // The last one lies past the 71 minutes that one 32-bit offset of the store holds.
    const Case cases[] = {
        {0, "0.000000", ""},
        {1'234'567, "1.234567", "1234.567"},
        {1'235'817, "1.235817", "1.250"},
        {1'235'817, "1.235817", "0.000"},
        {4'400'000'001, "4400.000001", "4398764.184"},
        {4'400'000'002, "4400.000002", "0.001"},
    };
    for (const Case& c : cases)
        receiveAt(RunAtUs + c.sinceRunUs);

    const EventList& list = *form->EventsList;
    const qsizetype count = qsizetype(std::size(cases));
    for (qsizetype ordinal = 0; ordinal < count; ++ordinal) {
        const qsizetype row = count - 1 - ordinal;
        EXPECT_EQ(list.CellText(row, TimeColumn), cases[ordinal].time) << "row " << row;
        EXPECT_EQ(list.CellText(row, DeltaColumn), cases[ordinal].delta) << "row " << row;
    }
}

TEST_F(TimeColumns, AreHiddenUntilSwitchedOnInTheHeaderMenuAndTheChoiceIsStored)
{
    EventList& list = *form->EventsList;
    EXPECT_FALSE(list.IsColumnShown(TimeColumn));
    EXPECT_FALSE(list.IsColumnShown(DeltaColumn));
    receiveAt(RunAtUs + 1'500'000);
    receiveAt(RunAtUs + 1'502'000);

    list.SelectAll();
    list.CopySelection();
    EXPECT_FALSE(QApplication::clipboard()->text().contains("1.502000"));

    pickInHeaderMenu("Time");
    EXPECT_TRUE(list.IsColumnShown(TimeColumn));
    EXPECT_EQ(ReadIntegerSetting(TimeColumnsValueName, -1), 1);
    pickInHeaderMenu("Delta");
    EXPECT_EQ(ReadIntegerSetting(TimeColumnsValueName, -1), 3);
    // In view without scrolling the list sideways.
    EXPECT_LE(list.Header()->sectionPosition(DeltaColumn) + list.Header()->sectionSize(DeltaColumn),
              list.viewport()->width());

    list.CopySelection();
    const QStringList lines = QApplication::clipboard()->text().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("2\t1.502000\t2.000\tx90 ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("1\t1.500000\t\tx90 ")) << lines[1].toStdString();

    pickInHeaderMenu("Time");
    EXPECT_EQ(ReadIntegerSetting(TimeColumnsValueName, -1), 2);
    create();
    EXPECT_FALSE(form->EventsList->IsColumnShown(TimeColumn));
    EXPECT_TRUE(form->EventsList->IsColumnShown(DeltaColumn));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(TimeColumns, ClearAndRunStartTheClockAgain)
{
    receiveAt(RunAtUs + 2'000'000);
    devices.setClockUs(RunAtUs + 3'000'000);
    form->btnClear->click();
    receiveAt(RunAtUs + 3'000'500);
    EXPECT_EQ(form->EventsList->CellText(0, TimeColumn), "0.000500");
    EXPECT_EQ(form->EventsList->CellText(0, DeltaColumn), "");

    receiveAt(RunAtUs + 3'900'000);

    form->btnRun->click();
    devices.setClockUs(RunAtUs + 9'000'000);
    form->btnRun->click();
    receiveAt(RunAtUs + 9'250'000);
    receiveAt(RunAtUs + 9'251'000);
    EventList& list = *form->EventsList;
    EXPECT_EQ(list.CellText(1, TimeColumn), "0.250000");
    // The gap to a row of the run before is not one clock's: empty, as the first row's.
    EXPECT_EQ(list.CellText(1, DeltaColumn), "");
    EXPECT_EQ(list.CellText(0, DeltaColumn), "1.000");
    EXPECT_EQ(list.CellText(2, TimeColumn), "0.900000") << "rows kept from the run before keep their times";

    list.SetColumnShown(TimeColumn, true);
    list.SetColumnShown(DeltaColumn, true);
    list.SelectAll();
    list.CopySelection();
    const QStringList lines = QApplication::clipboard()->text().split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith("3\t0.250000\t\tx90 ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("2\t0.900000\t899.500\tx90 ")) << lines[2].toStdString();
}

TEST_F(TimeColumns, TheSysexWindowShowsWhenEachMessageBeganToArrive)
{
    // The second message comes in two events: its time is its first part's.
    devices.sendInput(0, {0xF0, 0x41, 0x10, 0xF7}, RunAtUs + 700'000);
    devices.sendInput(0, {0xF0, 0x7E, 0x7F}, RunAtUs + 1'000'000);
    devices.sendInput(0, {0x06, 0x01, 0xF7}, RunAtUs + 1'100'000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return MIDI->SysexLength == 10; }, 5000));

    SysexWindow window(*new SysexWatch(form.get()));
    const QAbstractItemModel* model = window.messageList()->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->headerData(SysexListModel::Time, Qt::Horizontal).toString(), "Time");
    EXPECT_EQ(model->index(0, SysexListModel::Time).data().toString(), "0.700000");
    EXPECT_EQ(model->index(1, SysexListModel::Time).data().toString(), "1.000000");
}

} // namespace
