// SPDX-License-Identifier: GPL-3.0-or-later
// The event list: order and numbering, decoded cells, scrolling, selection, columns, accessibility.
#include "eventlist/EventList.h"
#include "eventlist/RefreshPacing.h"
#include "eventlist/RowLine.h"
#include "eventlist/RowSelection.h"
#include "monitor/core/RowText.h"
#include "tests/support/DarkTheme.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct ColumnSpec
{
    const char* Caption;
    int Width;
};

const ColumnSpec Columns[] = {
    {"", 0},
    {"#", 70},
    {"     Hex    \u00B7   Decimal   \u00B7           Binary          ", 400},
    {"Type", 142},
    {"Chn", 70},
    {"Value 1", 170},
    {"Value 2", 70},
};

class EventListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const ColumnSpec& Column : Columns)
            List.AddColumn(QString::fromUtf8(Column.Caption), Column.Width);
        List.resize(930, 401);
        List.show();
    }

    // Message i carries Data1 = i % 128, so a row's bytes tell which message it shows.
    void InsertNotes(int Count)
    {
        for (int Index = 0; Index < Count; ++Index)
            List.InsertMessage(0x90, static_cast<quint8>(Index % 128), 0x40);
    }

    void ClickRow(qsizetype Row, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        QTest::mousePress(List.viewport(), Qt::LeftButton, Modifiers, List.CellRect(Row, 3).center());
    }

    EventList List;
};

TEST_F(EventListTest, NewestRowOnTopNumberedByRowCount)
{
    List.InsertMessage(0x92, 0x3C, 0x64);
    List.InsertMessage(0xB0, 0x07, 0x64);
    List.InsertMessage(0xF8, 0x00, 0x00);

    ASSERT_EQ(List.RowCount(), 3);
    const QString Expected[][7] = {
        {"", "3", "xF8 x00 x00 \u00B7 248 000 000 \u00B7 11111000 00000000 00000000", "Clock", "-", "-", "-"},
        {"", "2", "xB0 x07 x64 \u00B7 176 007 100 \u00B7 10110000 00000111 01100100", "Control Change", "1",
         "07 Volume MSB", "100"},
        {"", "1", "x92 x3C x64 \u00B7 146 060 100 \u00B7 10010010 00111100 01100100", "Note On", "3", "60 (C4)",
         "100"},
    };
    for (int Row = 0; Row < 3; ++Row)
        for (int Column = 0; Column < 7; ++Column)
            EXPECT_EQ(List.CellText(Row, Column), Expected[Row][Column]) << "row " << Row << " column " << Column;
    EXPECT_EQ(List.CellText(3, 1), QString());
}

TEST_F(EventListTest, CellsMatchTheDecodedBytesAtAnyDepth)
{
    InsertNotes(70000);
    for (qsizetype Row : {qsizetype(0), qsizetype(1), qsizetype(65535), qsizetype(69999)}) {
        const qsizetype Ordinal = List.RowCount() - 1 - Row;
        const RowTexts Texts = DecodeRow(0x90, static_cast<quint8>(Ordinal % 128), 0x40);
        EXPECT_EQ(List.CellText(Row, 1), QString::number(Ordinal + 1));
        EXPECT_EQ(List.CellText(Row, 2), Texts.ByteText);
        EXPECT_EQ(List.CellText(Row, 5), Texts.Value1);
    }
}

TEST_F(EventListTest, ClearEmptiesReturnsToTopAndRestartsNumbering)
{
    InsertNotes(200);
    List.verticalScrollBar()->setValue(50);
    ClickRow(List.TopRow() + 1);
    List.Clear();
    EXPECT_EQ(List.RowCount(), 0);
    EXPECT_EQ(List.TopRow(), 0);
    EXPECT_TRUE(List.SelectedRows().isEmpty());

    List.InsertMessage(0xC5, 0x10, 0x00);
    EXPECT_EQ(List.CellText(0, 1), "1");
    EXPECT_EQ(List.CellText(0, 3), "ProgramChange");
}

TEST_F(EventListTest, ScrolledAwayTheRowsBeingReadStayInPlace)
{
    InsertNotes(200);
    // The scroll range follows the inserts at the end of the pass.
    QCoreApplication::processEvents();
    List.verticalScrollBar()->setValue(40);
    const QString TopNumber = List.CellText(List.TopRow(), 1);
    InsertNotes(25);
    EXPECT_EQ(List.CellText(List.TopRow(), 1), TopNumber);
}

TEST_F(EventListTest, AtTheTopTheNewestRowShows)
{
    InsertNotes(200);
    ASSERT_EQ(List.TopRow(), 0);
    InsertNotes(5);
    EXPECT_EQ(List.TopRow(), 0);
    EXPECT_EQ(List.CellText(List.TopRow(), 1), "205");
}

TEST_F(EventListTest, ScrollMovesByPixelsAcrossAndWholeRowsDown)
{
    InsertNotes(200);
    // The vertical scroll bar appears on the next turn of the event loop and narrows the view.
    QCoreApplication::processEvents();
    ASSERT_GT(List.horizontalScrollBar()->maximum(), 0);
    List.Scroll(1, 1);
    EXPECT_EQ(List.horizontalScrollBar()->value(), 1);
    EXPECT_EQ(List.TopRow(), 0);
    List.Scroll(0, 3 * List.RowHeight());
    EXPECT_EQ(List.TopRow(), 3);
}

TEST_F(EventListTest, SelectionFollowsItsRowsAsRowsArrive)
{
    InsertNotes(10);
    ClickRow(3);
    EXPECT_EQ(List.SelectedRows(), QList<qsizetype>({3}));
    InsertNotes(2);
    EXPECT_EQ(List.SelectedRows(), QList<qsizetype>({5}));

    ClickRow(7, Qt::ShiftModifier);
    EXPECT_EQ(List.SelectedRows(), QList<qsizetype>({5, 6, 7}));
    ClickRow(6, Qt::ControlModifier);
    EXPECT_EQ(List.SelectedRows(), QList<qsizetype>({5, 7}));
    InsertNotes(1);
    EXPECT_EQ(List.SelectedRows(), QList<qsizetype>({6, 8}));
}

TEST_F(EventListTest, KeyboardMovesTheSelection)
{
    InsertNotes(100);
    ClickRow(2);
    struct Step
    {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        QList<qsizetype> Selected;
    };
    const Step Steps[] = {
        {Qt::Key_Down, Qt::NoModifier, {3}},
        {Qt::Key_Down, Qt::ShiftModifier, {3, 4}},
        {Qt::Key_Up, Qt::NoModifier, {3}},
        {Qt::Key_End, Qt::NoModifier, {99}},
        {Qt::Key_Home, Qt::ShiftModifier, {}},
    };
    for (const Step& Next : Steps) {
        QTest::keyClick(&List, Next.Key, Next.Modifiers);
        if (Next.Selected.isEmpty())
            EXPECT_EQ(List.SelectedRows().size(), 100);
        else
            EXPECT_EQ(List.SelectedRows(), Next.Selected);
    }
    EXPECT_EQ(List.TopRow(), 0);
}

TEST_F(EventListTest, SelectionStaysWhenTheListLosesTheFocus)
{
    InsertNotes(10);
    ClickRow(4);
    List.clearFocus();
    EXPECT_EQ(List.SelectedRows(), QList<qsizetype>({4}));
}

// The header is measured in its regular face; it must come out as tall as Qt's own measure in bold,
// so that no caption is cut, and the rows start below it.
TEST_F(EventListTest, HeaderIsAsTallAsItsCaptionsInAnyFontSize)
{
    for (const int Pixels : {11, 17, 24}) {
        SCOPED_TRACE(Pixels);
        QFont Font = List.font();
        Font.setPixelSize(Pixels);
        List.setFont(Font);
        QHeaderView* Header = List.Header();
        EXPECT_EQ(Header->height(), Header->sizeHint().height());
        EXPECT_EQ(List.viewport()->geometry().top(), Header->geometry().bottom() + 1);
    }
}

TEST_F(EventListTest, ColumnsHaveFixedWidthsButCanBeMoved)
{
    QHeaderView* Header = List.Header();
    ASSERT_EQ(Header->count(), 7);
    for (int Column = 0; Column < 7; ++Column) {
        EXPECT_EQ(Header->sectionSize(Column), Columns[Column].Width);
        EXPECT_EQ(Header->sectionResizeMode(Column), QHeaderView::Fixed);
    }
    EXPECT_FALSE(Header->sectionsClickable());
    EXPECT_TRUE(Header->sectionsMovable());

    const int Border = Header->sectionViewportPosition(3) + Header->sectionSize(3) - 1;
    const int Middle = Header->height() / 2;
    QTest::mousePress(Header->viewport(), Qt::LeftButton, {}, QPoint(Border, Middle));
    QTest::mouseMove(Header->viewport(), QPoint(Border + 40, Middle));
    QTest::mouseRelease(Header->viewport(), Qt::LeftButton, {}, QPoint(Border + 40, Middle));
    EXPECT_EQ(Header->sectionSize(3), 142);

    List.InsertMessage(0x92, 0x3C, 0x64);
    Header->moveSection(3, 6);
    EXPECT_EQ(Header->logicalIndex(6), 3);
    EXPECT_EQ(List.CellText(0, 3), "Note On");
    EXPECT_EQ(List.CellRect(0, 3).left(), Header->sectionViewportPosition(3));
}

TEST_F(EventListTest, AccessibleTableAnswersCellTexts)
{
    List.InsertMessage(0x92, 0x3C, 0x64);
    List.InsertMessage(0xB0, 0x07, 0x64);
    QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(&List);
    ASSERT_NE(Interface, nullptr);
    EXPECT_EQ(Interface->role(), QAccessible::Table);
    QAccessibleTableInterface* Table = Interface->tableInterface();
    ASSERT_NE(Table, nullptr);
    EXPECT_EQ(Table->rowCount(), 2);
    EXPECT_EQ(Table->columnCount(), 6) << "the row's own invisible caption is no column";
    EXPECT_EQ(Table->columnDescription(3), "Chn");

    QAccessibleInterface* NoteType = Table->cellAt(1, 2);
    ASSERT_NE(NoteType, nullptr);
    EXPECT_EQ(NoteType->role(), QAccessible::Cell);
    EXPECT_EQ(NoteType->text(QAccessible::Name), "Note On");
    EXPECT_EQ(Table->cellAt(0, 0)->text(QAccessible::Name), "2");

    List.InsertMessage(0xEF, 0x00, 0x40);
    EXPECT_EQ(NoteType->tableCellInterface()->rowIndex(), 2);
    EXPECT_EQ(NoteType->text(QAccessible::Name), "Note On");
    EXPECT_EQ(Table->cellAt(0, 2)->text(QAccessible::Name), "Pitch Bend");

    List.Clear();
    EXPECT_EQ(Table->rowCount(), 0);
    EXPECT_EQ(Table->cellAt(0, 2), nullptr);
}

// The monitor's columns, Time and Delta among them, hidden until switched on.
void AddListColumns(EventList& List)
{
    for (const auto& Column : ListColumns)
        List.AddColumn(QString::fromUtf16(Column.caption), Column.width, !Column.shownByDefault);
}

struct ShownColumnsCase
{
    const char* What;
    bool TimeShown;
    bool DeltaShown;
    // Each as (logical column, visual position), done in this order.
    QList<std::pair<int, int>> Moves;
    QStringList Captions;
};

// A screen reader hears the list as the screen shows it: the columns shown, in the order shown,
// the same cells as Copy gives.
TEST(EventListAccessibleTest, TheTableHoldsTheColumnsShownInTheirOrderAsCopyDoes)
{
    const QString Bytes = QString::fromUtf8(Columns[2].Caption);
    const ShownColumnsCase Cases[] = {
        {"times off", false, false, {}, {"#", Bytes, "Type", "Chn", "Value 1", "Value 2"}},
        {"times beside the number", true, true, {{TimeColumn, 2}, {DeltaColumn, 3}},
         {"#", "Time", "Delta", Bytes, "Type", "Chn", "Value 1", "Value 2"}},
        {"Delta alone, at the end", false, true, {}, {"#", Bytes, "Type", "Chn", "Value 1", "Value 2", "Delta"}},
        {"Type dragged first, the caption last", true, false, {{3, 0}, {0, 8}},
         {"Type", "#", Bytes, "Chn", "Value 1", "Value 2", "Time"}},
    };
    for (const ShownColumnsCase& Case : Cases) {
        EventList List;
        AddListColumns(List);
        List.SetColumnShown(TimeColumn, Case.TimeShown);
        List.SetColumnShown(DeltaColumn, Case.DeltaShown);
        for (const auto& [Column, Visual] : Case.Moves)
            List.Header()->moveSection(List.Header()->visualIndex(Column), Visual);
        List.InsertMessage(0x92, 0x3C, 0x64, 1'000'000);
        List.InsertMessage(0xB0, 0x07, 0x64, 1'250'000);

        QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(&List);
        QAccessibleTableInterface* Table = Interface->tableInterface();
        ASSERT_NE(Table, nullptr) << Case.What;
        ASSERT_EQ(Table->columnCount(), Case.Captions.size()) << Case.What;
        QStringList Heard;
        for (int Column = 0; Column < Table->columnCount(); ++Column)
            Heard.append(Table->columnDescription(Column));
        EXPECT_EQ(Heard, Case.Captions) << Case.What;
        for (int Row = 0; Row < Table->rowCount(); ++Row) {
            QStringList Cells;
            for (int Column = 0; Column < Table->columnCount(); ++Column) {
                QAccessibleInterface* Cell = Table->cellAt(Row, Column);
                EXPECT_EQ(Cell->tableCellInterface()->columnIndex(), Column) << Case.What;
                EXPECT_EQ(Interface->child(Interface->indexOfChild(Cell)), Cell) << Case.What;
                Cells.append(Cell->text(QAccessible::Name));
            }
            List.SelectRow(Row);
            EXPECT_EQ(Cells.join('\t'), List.SelectionText()) << Case.What << ", row " << Row;
            List.UnselectRow(Row);
        }
        EXPECT_EQ(Table->cellAt(0, Table->columnCount()), nullptr) << Case.What;
        EXPECT_EQ(Interface->childCount(), 2 * Case.Captions.size()) << Case.What;
    }
}

TEST(EventListAccessibleTest, ACellFollowsItsColumnWhenColumnsAreShownMovedOrHidden)
{
    EventList List;
    AddListColumns(List);
    List.InsertMessage(0x92, 0x3C, 0x64, 1'000'000);
    QAccessibleTableInterface* Table = QAccessible::queryAccessibleInterface(&List)->tableInterface();
    ASSERT_NE(Table, nullptr);
    QAccessibleInterface* Type = Table->cellAt(0, 2);
    ASSERT_EQ(Type->text(QAccessible::Name), "Note On");

    List.SetColumnShown(TimeColumn, true);
    List.Header()->moveSection(List.Header()->visualIndex(TimeColumn), 1);
    EXPECT_EQ(Type->tableCellInterface()->columnIndex(), 3);
    EXPECT_EQ(Table->cellAt(0, 3), Type);
    QAccessibleInterface* Time = Table->cellAt(0, 0);
    EXPECT_EQ(Time->text(QAccessible::Name), "1.000000");

    List.SetColumnShown(TimeColumn, false);
    EXPECT_FALSE(Time->isValid()) << "a hidden column's cell is gone";
    EXPECT_EQ(Time->text(QAccessible::Name), "");
    EXPECT_EQ(Type->tableCellInterface()->columnIndex(), 2);
}

TEST_F(EventListTest, ScrollRangeCoversTheRowsOfEachRefresh)
{
    const int Visible = List.viewport()->height() / List.RowHeight();
    InsertNotes(200);
    QCoreApplication::processEvents();
    EXPECT_EQ(List.verticalScrollBar()->maximum(), 200 - Visible);
    // Soon after a refresh, the next one waits for its interval.
    InsertNotes(3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return List.verticalScrollBar()->maximum() == 203 - Visible; },
                                10 * EventList::RefreshMilliseconds));

    // Scrolled away, the rows being read stay in place also within a pass.
    List.verticalScrollBar()->setValue(40);
    const QString TopNumber = List.CellText(List.TopRow(), 1);
    InsertNotes(4);
    EXPECT_EQ(List.CellText(List.TopRow(), 1), TopNumber);
    EXPECT_EQ(List.verticalScrollBar()->maximum(), 207 - Visible);
    EXPECT_EQ(List.TopRow(), 44);
}

// Counts the paints of the widget it watches.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* Watched) { Watched->installEventFilter(this); }
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        Paints += Event->type() == QEvent::Paint;
        return false;
    }
};

// A slow stream (a row per event-loop turn, 100 a second) costs no paint per row: rows reach the
// screen about as often as a display refreshes, the last one included.
TEST_F(EventListTest, ASlowStreamRepaintsAtMostAtTheRefreshRate)
{
    QTest::qWait(2 * EventList::RefreshMilliseconds);
    const PaintCounter Counter(List.viewport());
    QElapsedTimer Elapsed;
    Elapsed.start();
    int PaintsBeforeLastRow = 0;
    for (int Index = 0; Index < 100; ++Index) {
        PaintsBeforeLastRow = Counter.Paints;
        List.InsertMessage(0x90, static_cast<quint8>(Index), 0x40);
        QTest::qWait(10);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return Counter.Paints > PaintsBeforeLastRow; }, 10 * EventList::RefreshMilliseconds));
    const qint64 Refreshes = Elapsed.elapsed() / EventList::RefreshMilliseconds + 1;
    EXPECT_LE(Counter.Paints, Refreshes + 3) << "over " << Elapsed.elapsed() << " ms";
}

// After a quiet spell the first row paints within the pass that follows, without a timer's wait.
TEST_F(EventListTest, TheFirstRowAfterAQuietSpellPaintsAtOnce)
{
    InsertNotes(3);
    QTest::qWait(2 * EventList::RefreshMilliseconds);
    const PaintCounter Counter(List.viewport());
    List.InsertMessage(0xF8, 0, 0);
    for (int Pass = 0; Pass < 3; ++Pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(Counter.Paints, 1);
}

// During a stream a row that comes too soon after a refresh waits for the stream's next row past the
// interval and paints with it, rather than waking the window for a timer of its own; the timer shows
// it at the latest refresh when no row comes.
TEST(RefreshPacing, ARowTooSoonWaitsForALaterRowOrTheLatestRefresh)
{
    using Step = RefreshPacing::Step;
    constexpr int Interval = RefreshPacing::IntervalMilliseconds;
    constexpr int Latest = RefreshPacing::LatestMilliseconds;
    const struct {
        const char* Name;
        qint64 SinceRefresh;
        bool Posted;
        bool TimerRunning;
        Step Expected;
    } Cases[] = {
        {"the first row the list gets", -1, false, false, {Step::AtEndOfPass}},
        {"the first row after a quiet spell", 5000, false, false, {Step::AtEndOfPass}},
        {"a row as the interval ends", Interval, false, false, {Step::AtEndOfPass}},
        {"a row past the interval stops the waiting timer", Interval + 1, false, true, {Step::AtEndOfPass}},
        {"a row at once after a refresh", 0, false, false, {Step::StartLatestTimer, Latest}},
        {"a row too soon", 20, false, false, {Step::StartLatestTimer, Latest - 20}},
        {"a row just before the interval ends", Interval - 1, false, false, {Step::StartLatestTimer, Latest - Interval + 1}},
        {"another row too soon: the timer runs already", 25, false, true, {Step::Nothing}},
        {"a row while a refresh is on its way", Interval + 1, true, false, {Step::Nothing}},
        {"a row too soon while a refresh is on its way", 0, true, true, {Step::Nothing}},
    };
    for (const auto& Case : Cases) {
        const Step Got = RefreshPacing::next(Case.SinceRefresh, Case.Posted, Case.TimerRunning);
        EXPECT_EQ(Got.kind, Case.Expected.kind) << Case.Name;
        EXPECT_EQ(Got.timerMilliseconds, Case.Expected.timerMilliseconds) << Case.Name;
    }
}

// The list follows the pacing: the first row after a quiet spell at once, and a row with no row
// after it at the latest refresh.
TEST_F(EventListTest, AStreamsLastRowPaintsAtTheLatestRefresh)
{
    InsertNotes(3);
    QTest::qWait(2 * EventList::RefreshMilliseconds);
    const PaintCounter Counter(List.viewport());
    const auto InsertClock = [this] {
        List.InsertMessage(0xF8, 0, 0);
        for (int Pass = 0; Pass < 3; ++Pass)
            QCoreApplication::processEvents();
    };
    InsertClock();
    ASSERT_EQ(Counter.Paints, 1) << "the first row after a quiet spell";
    InsertClock();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Counter.Paints == 2; }, 10 * EventList::LatestRefreshMilliseconds));
}

// Rows that grow a long list's range move no pixel of its scroll bar at the top: the bar is left
// unpainted then, and paints again when its slider moves.
TEST_F(EventListTest, TheScrollBarRepaintsOnlyWhenItsSliderMoves)
{
    // Each step waits for the range it grows, then for the paints it causes: no sleep that a busy
    // machine overruns.
    const auto Settle = [] {
        for (int Pass = 0; Pass < 3; ++Pass)
            QCoreApplication::processEvents();
    };
    InsertNotes(100000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return List.verticalScrollBar()->maximum() > 0; }, 5000));
    Settle();
    const PaintCounter Counter(List.verticalScrollBar());
    const int MaximumBefore = List.verticalScrollBar()->maximum();
    InsertNotes(3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return List.verticalScrollBar()->maximum() - MaximumBefore == 3; }, 5000))
        << "the range grew";
    Settle();
    EXPECT_EQ(Counter.Paints, 0);

    List.verticalScrollBar()->setValue(List.verticalScrollBar()->maximum() / 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Counter.Paints > 0; }, 1000));
}

// A refresh moves the rows on screen down and draws only the new ones: what the screen shows then
// is what a full paint of the list draws, at the top of the list and after rows came in many steps.
TEST_F(EventListTest, RowsMovedOnScreenMatchAFullPaint)
{
    ClickRow(0);
    for (int Step = 0; Step < 12; ++Step) {
        InsertNotes(1 + Step % 3);
        QTest::qWait(EventList::RefreshMilliseconds + 10);
    }
    const QRect Area(List.viewport()->mapTo(&List, QPoint(0, 0)), List.viewport()->size());
    const QImage OnScreen = List.screen()->grabWindow(List.winId()).toImage().copy(Area).convertToFormat(QImage::Format_RGB32);
    const QImage FullPaint = List.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(OnScreen, FullPaint);
}

// The list forces its silver base whatever the theme; its text must read on it under a dark theme
// as under the default one. Measured on the painted pixels: the darkest ink of a cell against the
// cell's ground.
TEST(EventListThemeTest, TextReadsOnTheSilverBaseUnderADarkTheme)
{
    const ScopedDarkPalette dark;
    EventList List;
    for (const ColumnSpec& Column : Columns)
        List.AddColumn(QString::fromUtf8(Column.Caption), Column.Width);
    List.resize(930, 401);
    List.show();
    List.InsertMessage(0x92, 0x3C, 0x64);

    const QImage Painted = List.viewport()->grab().toImage();
    const QRect Cell = List.CellRect(0, 3);
    const QColor Ground = Painted.pixelColor(Cell.left() + 2, Cell.top() + 2);
    double Best = 1.0;
    for (int Y = Cell.top(); Y < Cell.bottom() - 1; ++Y)
        for (int X = Cell.left(); X < Cell.right() - 1; ++X)
            Best = std::max(Best, ContrastRatio(Painted.pixelColor(X, Y), Ground));
    EXPECT_GE(Best, 7.0) << "ground " << qPrintable(Ground.name());
}

TEST(RowSelectionTest, RangesMergeAndSplit)
{
    RowSelection Selection;
    Selection.Select(10, 20);
    Selection.Select(21, 25);
    Selection.Select(5, 3);
    Selection.Unselect(12, 14);
    EXPECT_EQ(Selection.Count(), 3 + 2 + 11);
    for (qsizetype Ordinal : {3, 5, 10, 11, 15, 25})
        EXPECT_TRUE(Selection.Contains(Ordinal)) << Ordinal;
    for (qsizetype Ordinal : {2, 6, 9, 12, 14, 26})
        EXPECT_FALSE(Selection.Contains(Ordinal)) << Ordinal;
    Selection.Select(0, 30);
    EXPECT_EQ(Selection.Count(), 31);
}

} // namespace

// Every time comes back exactly: within a block and across blocks, past one offset's 71 minutes,
// and back again as after a Run that restarted the clock, also below zero.
TEST(MessageStoreTimes, EachRowKeepsItsTimeExactly)
{
    const qint64 Times[] = {0, 7, 4'294'967'295, 4'294'967'296, 9'000'000'000, 12, -250, -250, 3};
    MessageStore Store;
    std::vector<qint64> Expected;
    for (qsizetype Ordinal = 0; Ordinal < MessageStore::RowsPerBlock + 20; ++Ordinal) {
        const qint64 Time = Times[Ordinal % std::size(Times)] + (Ordinal < MessageStore::RowsPerBlock ? 0 : 1);
        Store.Append({0x90, quint8(Ordinal % 128), 1}, Time);
        Expected.push_back(Time);
    }
    for (qsizetype Ordinal = 0; Ordinal < Store.Count(); ++Ordinal)
        ASSERT_EQ(Store.TimeAt(Ordinal), Expected[size_t(Ordinal)]) << "ordinal " << Ordinal;
    EXPECT_EQ(Store.At(MessageStore::RowsPerBlock + 3).Data1, (MessageStore::RowsPerBlock + 3) % 128);
}
