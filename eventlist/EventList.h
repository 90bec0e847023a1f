// SPDX-License-Identifier: GPL-3.0-or-later
// The event list: newest message on top, cells decoded on demand from a compact store of bytes.
#pragma once

#include "eventlist/MessageStore.h"
#include "eventlist/RowSelection.h"
#include "eventlist/SysexSource.h"

#include <QAbstractScrollArea>
#include <QList>

#include <functional>
#include <memory>
#include <utility>

class ColumnCaptionModel;
class UiBeat;
class QHeaderView;

class EventList : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit EventList(QWidget* Parent = nullptr);

    // A column of fixed width with a centred caption; the user can move it but not resize it. An
    // optional column starts hidden and is switched on and off from the header's context menu.
    void AddColumn(const QString& Caption, int Width, bool Optional = false);
    void SetColumnShown(int Column, bool Shown);
    bool IsColumnShown(int Column) const;
    // A new row at index 0; its number is the new row count. `TimeUs`: when the message arrived,
    // in microseconds since the clock's start (Run or Clear), which stands at `ClockStartUs` on the
    // time line of everything stored.
    void InsertMessage(quint8 Status, quint8 Data1, quint8 Data2, qint64 TimeUs = 0, qint64 ClockStartUs = 0);
    void Clear();

    qsizetype RowCount() const { return Store.Count(); }
    int ColumnCount() const;
    QString ColumnCaption(int Column) const;
    // Column 0 is the row's own caption (always empty), 1 the row number, 2..6 the decoded texts.
    QString CellText(qsizetype Row, int Column) const;
    // Where a cell stands in viewport coordinates.
    QRect CellRect(qsizetype Row, int Column) const;
    QHeaderView* Header() const { return HeaderView; }

    // Horizontal by pixels; vertical by whole rows, the pixel amount rounded to the nearest row.
    void Scroll(int Dx, int Dy);
    qsizetype TopRow() const;
    int RowHeight() const;

    QList<qsizetype> SelectedRows() const;
    bool IsRowSelected(qsizetype Row) const;
    void SelectRow(qsizetype Row);
    // Every row listed now; rows that arrive later are not selected.
    void SelectAll();
    void UnselectRow(qsizetype Row);
    // The selected rows, top row first, one line each: the cells as shown, tab-separated in the
    // columns' display order, without the row's own (invisible) caption.
    QString SelectionText() const;
    // Puts SelectionText() on the clipboard; an empty selection leaves the clipboard alone.
    // Past CopyBound rows it offers to save them instead: such a text would hold the window.
    void CopySelection();
    static constexpr qsizetype CopyBound = 100'000;
    // The logical columns in display order, without the row's own (invisible) caption.
    QList<int> ShownColumns() const;
    const MessageStore& Messages() const { return Store; }
    const RowSelection& Selected() const { return Selection; }
    // Counts the Clears, so that accessible cells of earlier rows know they are gone.
    quint64 Generation() const { return ClearCount; }
    // The stored sysex that a MIDI file of the whole list holds besides its rows: `open` gives a
    // reader of it as it is when the save begins. None until the window hands one in.
    void setSysexSource(std::function<std::unique_ptr<SysexSource>()> open) { m_openSysex = std::move(open); }
    std::unique_ptr<SysexSource> openSysex() const { return m_openSysex ? m_openSysex() : nullptr; }
    // New rows reach the screen on `beat` while its beats run; without one, at the end of the pass
    // that brought them.
    void followBeat(const UiBeat* beat);

signals:
    // The user asked to save the list: "Save List As..." in the context menu, or Copy of too many rows.
    void SaveListRequested();
    // "Save As MIDI File..." in the context menu.
    void SaveMidiFileRequested();
    // The user switched an optional column on or off in the header's context menu.
    void ColumnShownChanged(int Column, bool Shown);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void scrollContentsBy(int Dx, int Dy) override;
    void changeEvent(QEvent* Event) override;

private:
    // Ordinals count from the oldest row, positions from the newest: the same mapping both ways.
    qsizetype OrdinalOf(qsizetype Row) const { return Store.Count() - 1 - Row; }
    qsizetype RowOf(qsizetype Ordinal) const { return Store.Count() - 1 - Ordinal; }
    int FullyVisibleRows() const;
    void UpdateGeometries();
    int headerHeight() const;
    void UpdateVerticalRange();
    // Tells the rows inserted since the last refresh: the scroll range and, while an assistive
    // technology listens, one table-change notification covering them all.
    void syncInsertedRows();
    // Puts the inserted rows on the screen: at the input's next beat while beats run (about a
    // display's refresh, so a stream costs no paint per driver period), else at the end of this pass.
    void scheduleRefresh();
    void refreshInsertedRows();
    void ClickRow(qsizetype Row, Qt::KeyboardModifiers Modifiers);
    void MoveCurrentRow(qsizetype Row, Qt::KeyboardModifiers Modifiers);
    void EnsureVisible(qsizetype Row);
    void ShowHeaderMenu(const QPoint& Position);
    // Tells an assistive technology that the columns shown or their order changed.
    void tellColumnsChanged();

    MessageStore Store;
    RowSelection Selection;
    // The focused row and the start of a shift-selection, by ordinal; -1 when none.
    qsizetype CurrentOrdinal = -1;
    qsizetype AnchorOrdinal = -1;
    quint64 ClearCount = 0;
    // Kept from the last font change: asked for on every insert and every painted row.
    int RowHeightPixels = 1;
    ColumnCaptionModel* Captions;
    QList<int> OptionalColumns;
    QHeaderView* HeaderView;
    // Inserts are told and repainted together, once per refresh.
    qsizetype m_untoldRows = 0;
    bool m_refreshPosted = false;
    // How many rows the screen showed at its last full paint at the top; -1 when unknown.
    qsizetype m_shownRows = -1;
    // Set while an insert moves the scroll bar to keep the rows being read in place: their pixels stay.
    bool m_keepingPlace = false;
    std::function<std::unique_ptr<SysexSource>()> m_openSysex;
    const UiBeat* m_beat = nullptr;
};
