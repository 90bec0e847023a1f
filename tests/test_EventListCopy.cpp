// SPDX-License-Identifier: GPL-3.0-or-later
// Copying from the event list: Ctrl+C and the context menu put the selected rows on the clipboard.
#include "eventlist/EventList.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A position in this array is the column number the tests pass to CellRect, CellText and the
// header, so 3 means Type. The seven entries must stay in step with Widths and with the loop in
// SetUp.
const char* const Captions[] = {
    "", "#", "     Hex    \u00B7   Decimal   \u00B7           Binary          ", "Type", "Chn", "Value 1", "Value 2",
};
// Column 0 is zero pixels wide, and the widths add up to 922, just under the 930 pixels SetUp
// gives the list.
const int Widths[] = {0, 70, 400, 142, 70, 170, 70};

// The three rows as listed (newest on top), each line as copied in the columns' own order.
const QString NoteOnLine = "1\tx92 x3C x64 \u00B7 146 060 100 \u00B7 10010010 00111100 01100100\tNote On\t3\t60 (C4)\t100";
// The channel field is the low half of the status byte plus one: 0xB0 gives 1, and 0x92 above
// gives 3.
const QString ControlLine =
    "2\txB0 x07 x64 \u00B7 176 007 100 \u00B7 10110000 00000111 01100100\tControl Change\t1\t07 Volume MSB\t100";
// 0xF8 is a system message that carries no channel or data, so the last three fields are dashes.
const QString ClockLine = "3\txF8 x00 x00 \u00B7 248 000 000 \u00B7 11111000 00000000 00000000\tClock\t-\t-\t-";

// Gives a test its own shown list of three messages and a clipboard with known text. Tests select
// rows through real mouse and key events, trigger a copy, then compare the clipboard with the
// lines above or with Untouched.
class EventListCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int Column = 0; Column < 7; ++Column)
            List.AddColumn(QString::fromUtf8(Captions[Column]), Widths[Column]);
        List.resize(930, 401);
        List.show();
        // A new message goes in at the top, so this first one ends up as row 2 and the clock
        // message as row 0.
        List.InsertMessage(0x92, 0x3C, 0x64);
        List.InsertMessage(0xB0, 0x07, 0x64);
        List.InsertMessage(0xF8, 0x00, 0x00);
        // The clipboard belongs to the application and outlives a test, so text copied by an
        // earlier test has to be replaced here.
        QGuiApplication::clipboard()->setText(Untouched);
    }

    void PressRow(qsizetype Row, Qt::MouseButton Button = Qt::LeftButton,
                  Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        // No release follows, so the selection has to change on the press itself. Column 3 gives a
        // point to hit, which the zero-width column 0 would not.
        QTest::mousePress(List.viewport(), Button, Modifiers, List.CellRect(Row, 3).center());
    }

    // Opens the list's context menu over a row and hands the open menu to Answer, which closes it.
    void OpenContextMenu(qsizetype Row, const std::function<void(QMenu*)>& Answer)
    {
        const QPoint Where = List.CellRect(Row, 3).center();
        // Queued before the event is sent, because sendEvent does not return while the menu runs
        // its own event loop. Answer gets null if no menu is open, so callers check for that
        // first.
        QTimer::singleShot(0, [Answer] { Answer(qobject_cast<QMenu*>(QApplication::activePopupWidget())); });
        QContextMenuEvent Event(QContextMenuEvent::Mouse, Where, List.viewport()->mapToGlobal(Where));
        QApplication::sendEvent(List.viewport(), &Event);
    }

    static QAction* CopyEntry(QMenu* Menu)
    {
        for (QAction* Action : Menu->actions())
            if (Action->text() == "Copy")
                return Action;
        return nullptr;
    }

    static QString Clipboard() { return QGuiApplication::clipboard()->text(); }

    const QString Untouched = "left by another program";
    EventList List;
};

TEST_F(EventListCopyTest, CtrlCCopiesTheSelectedRowsTopFirstAndChangesNothingElse)
{
    // Pressed from the bottom up, so the expected text shows that lines follow the row order and
    // not the order of selection.
    PressRow(2);
    PressRow(0, Qt::LeftButton, Qt::ControlModifier);

    QTest::keyClick(&List, Qt::Key_C, Qt::ControlModifier);

    EXPECT_EQ(Clipboard(), ClockLine + "\n" + NoteOnLine);
    EXPECT_EQ(List.RowCount(), 3);
    EXPECT_EQ(List.SelectedRows(), (QList<qsizetype>{0, 2}));
    EXPECT_EQ(List.CellText(0, 3), "Clock");
}

TEST_F(EventListCopyTest, CopyFollowsTheDisplayedColumnOrderWithoutTheCaptionColumn)
{
    QHeaderView* Header = List.Header();
    // moveSection takes visual positions, so visualIndex first translates the column number. The
    // order becomes 0 3 1 2 4 5 6, and after the next move 3 1 2 4 5 6 0.
    Header->moveSection(Header->visualIndex(3), 1); // Type first
    Header->moveSection(Header->visualIndex(0), 6); // the caption column last
    PressRow(1);

    List.CopySelection();

    EXPECT_EQ(Clipboard(), "Control Change\t2\txB0 x07 x64 \u00B7 176 007 100 \u00B7 10110000 00000111 01100100"
                           "\t1\t07 Volume MSB\t100");
}

TEST_F(EventListCopyTest, NothingSelectedLeavesTheClipboardAlone)
{
    QTest::keyClick(&List, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), Untouched);
}

TEST_F(EventListCopyTest, ContextMenuCopiesTheWholeSelectionFromARightClickedSelectedRow)
{
    PressRow(0);
    PressRow(1, Qt::LeftButton, Qt::ShiftModifier);
    // A right press inside the selection must keep both rows; the check below proves it before the
    // menu opens.
    PressRow(1, Qt::RightButton);
    ASSERT_EQ(List.SelectedRows(), (QList<qsizetype>{0, 1}));

    bool Offered = false;
    OpenContextMenu(1, [&Offered](QMenu* Menu) {
        ASSERT_NE(Menu, nullptr);
        QAction* Copy = CopyEntry(Menu);
        Offered = Copy && Copy->isEnabled();
        // Both branches must end with the menu closed, or OpenContextMenu would not return.
        if (Offered)
            QTest::mouseClick(Menu, Qt::LeftButton, Qt::NoModifier, Menu->actionGeometry(Copy).center());
        else
            Menu->close();
    });

    EXPECT_TRUE(Offered);
    EXPECT_EQ(Clipboard(), ClockLine + "\n" + ControlLine);
}

TEST_F(EventListCopyTest, RightClickOnAnUnselectedRowSelectsItAlone)
{
    PressRow(0);
    PressRow(2, Qt::RightButton);
    EXPECT_EQ(List.SelectedRows(), (QList<qsizetype>{2}));
}

TEST_F(EventListCopyTest, ContextMenuOffersNoCopyWithoutASelection)
{
    // Starts as true so that the test fails if the menu never opens and the callback returns
    // early.
    bool Enabled = true;
    // The list has rows 0 to 2, so row 5 is not a listed message.
    OpenContextMenu(5, [&Enabled](QMenu* Menu) {
        ASSERT_NE(Menu, nullptr);
        QAction* Copy = CopyEntry(Menu);
        ASSERT_NE(Copy, nullptr);
        Enabled = Copy->isEnabled();
        Menu->close();
    });
    EXPECT_FALSE(Enabled);
    EXPECT_EQ(Clipboard(), Untouched);
}

TEST_F(EventListCopyTest, LongSelectionCopiesEveryRowOnce)
{
    constexpr int Added = 70000;
    for (int Index = 0; Index < Added; ++Index)
        List.InsertMessage(0x80, static_cast<quint8>(Index % 128), 0x00);
    List.setFocus();
    // This press sets the anchor from which Shift+End extends the selection down to the last row.
    PressRow(0);
    QTest::keyClick(&List, Qt::Key_End, Qt::ShiftModifier);

    List.CopySelection();

    const QStringList Lines = Clipboard().split('\n');
    ASSERT_EQ(Lines.size(), Added + 3);
    // The newest message has Index 69999, and 69999 % 128 is 111, or 0x6F. Its number is 70003, as
    // three messages came before the added ones.
    EXPECT_TRUE(Lines.front().startsWith(QString::number(Added + 3) + "\tx80 x6F x00")) << Lines.front().toStdString();
    // Row 69999 holds number 70003 - 69999 = 4, the first message added, with note 0.
    EXPECT_EQ(Lines[Added - 1], "4\tx80 x00 x00 \u00B7 128 000 000 \u00B7 10000000 00000000 00000000\tNote Off\t1\t0 (C-1)\t0");
    EXPECT_EQ(Lines.back(), NoteOnLine);
}

} // namespace

namespace {

TEST_F(EventListCopyTest, CtrlASelectsEveryRowListedAndTheMenuOffersSelectAllAndSave)
{
    QTest::keyClick(&List, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(List.SelectedRows(), (QList<qsizetype>{0, 1, 2}));

    // The new message takes row 0, where a selected row stood, so a selection kept as bare row
    // positions would fail the next check.
    List.InsertMessage(0x92, 0x3C, 0x00);
    EXPECT_FALSE(List.IsRowSelected(0)) << "a row that arrives later is not selected";

    QStringList Entries;
    QStringList Shortcuts;
    bool SaveAsked = false;
    QObject::connect(&List, &EventList::SaveListRequested, &List, [&] { SaveAsked = true; });
    OpenContextMenu(1, [&](QMenu* Menu) {
        for (QAction* Action : Menu->actions()) {
            Entries.append(Action->text());
            Shortcuts.append(Action->shortcut().toString());
        }
        // Triggering an action from code does not close the menu, hence the close that follows.
        Menu->actions().last()->trigger();
        Menu->close();
    });
    EXPECT_EQ(Entries, (QStringList{"Copy", "Select All", "Save List As..."}));
    EXPECT_EQ(Shortcuts, (QStringList{"Ctrl+C", "Ctrl+A", "Ctrl+S"}));
    EXPECT_TRUE(SaveAsked);
}

TEST_F(EventListCopyTest, CopyPastTheBoundOffersSaveInsteadOfHoldingTheWindow)
{
    // With <= the list ends at CopyBound + 1 rows, the smallest count past the bound.
    for (qsizetype Row = List.RowCount(); Row <= EventList::CopyBound; ++Row)
        List.InsertMessage(0x90, 0x3C, 0x40);
    List.SelectAll();
    struct Case {
        QMessageBox::StandardButton answer;
        bool saveAsked;
    };
    for (const Case c : {Case{QMessageBox::Cancel, false}, Case{QMessageBox::Save, true}}) {
        bool SaveAsked = false;
        // The connection is kept so it can be cut at the end of the pass: its lambda refers to
        // this pass's SaveAsked, which is gone in the next one.
        const QMetaObject::Connection Asked =
            QObject::connect(&List, &EventList::SaveListRequested, &List, [&] { SaveAsked = true; });
        QString Question;
        // Has to be queued before the key press, since the question box is modal and blocks until
        // a button is clicked.
        QTimer::singleShot(0, [&] {
            auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(Box);
            Question = Box->text();
            Box->button(c.answer)->click();
        });

        QTest::keyClick(&List, Qt::Key_C, Qt::ControlModifier);

        EXPECT_EQ(Question, "100,001 rows are selected, too many to copy. Save them to a file instead?");
        EXPECT_EQ(SaveAsked, c.saveAsked);
        // The clipboard must stay as it was for both answers, Save as well as Cancel.
        EXPECT_EQ(Clipboard(), Untouched);
        QObject::disconnect(Asked);
    }
}

} // namespace
