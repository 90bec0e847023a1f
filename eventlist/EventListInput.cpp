// SPDX-License-Identifier: GPL-3.0-or-later
// The event list's answers to the user: selecting rows with the mouse and keys, and copying them.
#include "eventlist/EventList.h"

#include "widgets/SavePrompts.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

// Turns mouse presses, keys and the context menu into changes of the selection, and copies the
// selected rows. The handlers work out a row, a place in the list, and ClickRow or MoveCurrentRow
// turns it into an ordinal: a message keeps its ordinal while newer ones arrive, so the selection,
// anchor and current row stay on their messages. The anchor is the fixed end of a Shift range; the
// keys move from the current row.
void EventList::CopySelection()
{
    if (Selection.IsEmpty())
        return;
    // Exactly CopyBound rows are still copied; with one more the clipboard keeps what it had,
    // whatever the answer.
    if (const qsizetype Rows = Selection.Count(); Rows > CopyBound) {
        const QString Question = QStringLiteral("%1 rows are selected, too many to copy. Save them to a file instead?")
                                     .arg(QLocale(QLocale::English).toString(qlonglong(Rows)));
        if (OfferToSaveInstead(this, Question))
            emit SaveListRequested();
        return;
    }
    QGuiApplication::clipboard()->setText(SelectionText());
}

void EventList::mousePressEvent(QMouseEvent* Event)
{
    setFocus(Qt::MouseFocusReason);
    // With rows 20 pixels high and row 100 on top, y 45 gives 100 + 2 = 102. Below the last row
    // the result is RowCount() or more.
    const qsizetype Row = TopRow() + static_cast<int>(Event->position().y()) / RowHeight();
    // A right click on a selected row keeps the selection, so its context menu copies all of it.
    if (Event->button() == Qt::RightButton && IsRowSelected(Row)) {
        CurrentOrdinal = OrdinalOf(Row);
        viewport()->update();
        return;
    }
    if (Row >= RowCount()) {
        if (!(Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            Selection.Clear();
        viewport()->update();
        return;
    }
    ClickRow(Row, Event->modifiers());
}

void EventList::keyPressEvent(QKeyEvent* Event)
{
    if (Event->matches(QKeySequence::Copy)) {
        CopySelection();
        return;
    }
    if (Event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    // Without rows the clamp below would get an upper bound of -1, under its lower one, which
    // std::clamp does not allow.
    if (RowCount() == 0) {
        QAbstractScrollArea::keyPressEvent(Event);
        return;
    }
    // With no current row, Down gives row 0, and Up gives -2, which the clamp turns into 0.
    const qsizetype Current = CurrentOrdinal < 0 ? -1 : RowOf(CurrentOrdinal);
    const qsizetype Page = std::max(1, FullyVisibleRows() - 1);
    qsizetype Target;
    switch (Event->key()) {
    case Qt::Key_Up: Target = Current - 1; break;
    case Qt::Key_Down: Target = Current + 1; break;
    case Qt::Key_PageUp: Target = Current - Page; break;
    case Qt::Key_PageDown: Target = Current + Page; break;
    case Qt::Key_Home: Target = 0; break;
    case Qt::Key_End: Target = RowCount() - 1; break;
    default:
        QAbstractScrollArea::keyPressEvent(Event);
        return;
    }
    MoveCurrentRow(std::clamp<qsizetype>(Target, 0, RowCount() - 1), Event->modifiers());
}

void EventList::contextMenuEvent(QContextMenuEvent* Event)
{
    QMenu Menu(this);
    QAction* Copy = Menu.addAction(QStringLiteral("Copy"), this, &EventList::CopySelection);
    Copy->setShortcut(QKeySequence::Copy);
    Copy->setEnabled(!Selection.IsEmpty());
    QAction* All = Menu.addAction(QStringLiteral("Select All"), this, &EventList::SelectAll);
    All->setShortcut(QKeySequence::SelectAll);
    All->setEnabled(RowCount() > 0);
    // Enabled without a selection too, as a save then takes all rows.
    QAction* Save = Menu.addAction(QStringLiteral("Save List As..."), this, &EventList::SaveListRequested);
    Save->setShortcut(QKeySequence::Save);
    Menu.addAction(QStringLiteral("Save As MIDI File..."), this, &EventList::SaveMidiFileRequested);
    Menu.exec(Event->globalPos());
}

// Shift selects from the anchor and leaves it in place: with the anchor at 10, Shift on 14 and
// then on 7 ends with 7 to 10 selected. Ctrl added to Shift keeps the earlier ranges. Without an
// anchor, Shift has no effect of its own.
void EventList::ClickRow(qsizetype Row, Qt::KeyboardModifiers Modifiers)
{
    const qsizetype Ordinal = OrdinalOf(Row);
    if (Modifiers & Qt::ShiftModifier && AnchorOrdinal >= 0) {
        if (!(Modifiers & Qt::ControlModifier))
            Selection.Clear();
        Selection.Select(AnchorOrdinal, Ordinal);
    } else if (Modifiers & Qt::ControlModifier) {
        if (Selection.Contains(Ordinal))
            Selection.Unselect(Ordinal, Ordinal);
        else
            Selection.Select(Ordinal, Ordinal);
        AnchorOrdinal = Ordinal;
    } else {
        Selection.Clear();
        Selection.Select(Ordinal, Ordinal);
        AnchorOrdinal = Ordinal;
    }
    CurrentOrdinal = Ordinal;
    viewport()->update();
}

void EventList::MoveCurrentRow(qsizetype Row, Qt::KeyboardModifiers Modifiers)
{
    const qsizetype Ordinal = OrdinalOf(Row);
    // Ctrl moves the focus alone, as in a list view; Shift selects from the anchor.
    if (Modifiers & Qt::ShiftModifier && AnchorOrdinal >= 0) {
        // Unlike in ClickRow, earlier ranges go even when Ctrl is held with Shift.
        Selection.Clear();
        Selection.Select(AnchorOrdinal, Ordinal);
    } else if (!(Modifiers & Qt::ControlModifier)) {
        Selection.Clear();
        Selection.Select(Ordinal, Ordinal);
        AnchorOrdinal = Ordinal;
    }
    CurrentOrdinal = Ordinal;
    EnsureVisible(Row);
    viewport()->update();
}

// Scrolls no further than needed: a row above the view becomes the top one, a row below it the
// last fully visible one. With 10 rows fitting, row 25 sets the bar to 16.
void EventList::EnsureVisible(qsizetype Row)
{
    syncInsertedRows();
    QScrollBar* Bar = verticalScrollBar();
    if (Row < TopRow())
        Bar->setValue(static_cast<int>(Row));
    else if (Row >= TopRow() + FullyVisibleRows())
        Bar->setValue(static_cast<int>(Row - FullyVisibleRows() + 1));
}
