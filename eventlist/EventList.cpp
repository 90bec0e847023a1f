// SPDX-License-Identifier: GPL-3.0-or-later
// The event list: newest message on top, cells decoded on demand from a compact store of bytes.
#include "eventlist/EventList.h"

#include "eventlist/ColumnCaptionModel.h"
#include "eventlist/EventListAccessible.h"
#include "eventlist/RowLine.h"
#include "eventlist/SteadyScrollBar.h"
#include "monitor/core/RowText.h"

#include <QAccessible>
#include <QHeaderView>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionHeader>

#include <algorithm>
#include <limits>

namespace {

constexpr QColor Silver(192, 192, 192);
constexpr QColor GridLineColour(128, 128, 128);
constexpr int BorderWidth = 2;
constexpr int RowPadding = 3;

} // namespace

EventList::EventList(QWidget* Parent)
    : QAbstractScrollArea(Parent)
    , Captions(new ColumnCaptionModel(this))
    , HeaderView(new QHeaderView(Qt::Horizontal, this))
{
    InstallEventListAccessibility();

    QFont ListFont(QStringLiteral("Courier New"));
    ListFont.setStyleHint(QFont::TypeWriter);
    ListFont.setPixelSize(11);
    setFont(ListFont);

    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(BorderWidth);
    // The base is forced to silver, so its text is forced too: black, as on the default palette,
    // so that a dark desktop theme's light text does not land on it. The border is the list's own
    // silver too, as a border without bevels is, the same under every theme.
    QPalette TextPalette = palette();
    TextPalette.setColor(QPalette::Text, Qt::black);
    TextPalette.setColor(QPalette::WindowText, Silver);
    setPalette(TextPalette);
    QPalette ListPalette = viewport()->palette();
    ListPalette.setColor(QPalette::Base, Silver);
    viewport()->setPalette(ListPalette);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);

    HeaderView->setModel(Captions);
    HeaderView->setMinimumSectionSize(0);
    HeaderView->setDefaultAlignment(Qt::AlignCenter);
    HeaderView->setSectionsClickable(false);
    HeaderView->setHighlightSections(false);
    HeaderView->setSectionsMovable(true);
    HeaderView->setStretchLastSection(false);
    HeaderView->setSectionResizeMode(QHeaderView::Fixed);
    HeaderView->setFocusPolicy(Qt::NoFocus);
    // Past the last column the header paints its empty area in the window colour, which the bar's
    // black would give it: it takes the header's own face, so that the header reaches the right edge.
    QPalette HeaderPalette = HeaderView->palette();
    HeaderPalette.setColor(QPalette::Window, HeaderPalette.color(QPalette::Button));
    HeaderView->setPalette(HeaderPalette);
    HeaderView->viewport()->setPalette(HeaderPalette);
    connect(HeaderView, &QHeaderView::sectionMoved, this, [this] {
        viewport()->update();
        tellColumnsChanged();
    });
    HeaderView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(HeaderView, &QHeaderView::customContextMenuRequested, this, &EventList::ShowHeaderMenu);

    horizontalScrollBar()->setSingleStep(8);
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &EventList::refreshInsertedRows);
    UpdateGeometries();
}

void EventList::AddColumn(const QString& Caption, int Width, bool Optional)
{
    Captions->AppendColumn(Caption);
    const int Column = Captions->columnCount() - 1;
    HeaderView->setSectionResizeMode(Column, QHeaderView::Fixed);
    HeaderView->resizeSection(Column, Width);
    if (Optional) {
        OptionalColumns.append(Column);
        HeaderView->hideSection(Column);
    }
    UpdateGeometries();
    viewport()->update();
}

void EventList::SetColumnShown(int Column, bool Shown)
{
    if (Column < 0 || Column >= ColumnCount() || IsColumnShown(Column) == Shown)
        return;
    HeaderView->setSectionHidden(Column, !Shown);
    UpdateGeometries();
    viewport()->update();
    tellColumnsChanged();
}

void EventList::tellColumnsChanged()
{
    // A screen reader's table holds the columns shown, in their order: it reads them afresh.
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent Reset(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&Reset);
    }
}

bool EventList::IsColumnShown(int Column) const
{
    return Column >= 0 && Column < ColumnCount() && !HeaderView->isSectionHidden(Column);
}

void EventList::ShowHeaderMenu(const QPoint& Position)
{
    if (OptionalColumns.isEmpty())
        return;
    QMenu Menu(this);
    for (int Column : OptionalColumns) {
        QAction* Action = Menu.addAction(ColumnCaption(Column));
        Action->setCheckable(true);
        Action->setChecked(IsColumnShown(Column));
        connect(Action, &QAction::toggled, this, [this, Column](bool Shown) {
            SetColumnShown(Column, Shown);
            emit ColumnShownChanged(Column, Shown);
        });
    }
    Menu.exec(HeaderView->mapToGlobal(Position));
}

void EventList::InsertMessage(quint8 Status, quint8 Data1, quint8 Data2, qint64 TimeUs, qint64 ClockStartUs)
{
    Store.Append({Status, Data1, Data2}, TimeUs, ClockStartUs);
    ++m_untoldRows;
    // A reader scrolled down to older rows keeps them in place, which needs the range at once;
    // at the top the newest row shows and the range waits for the end of the pass.
    QScrollBar* Bar = verticalScrollBar();
    if (const int TopBefore = Bar->value(); TopBefore > 0) {
        UpdateVerticalRange();
        m_keepingPlace = true;
        Bar->setValue(TopBefore + 1);
        m_keepingPlace = false;
    }
    scheduleRefresh();
}

void EventList::scheduleRefresh()
{
    const qint64 Since = m_sinceRefresh.isValid() ? m_sinceRefresh.elapsed() : -1;
    const RefreshPacing::Step Step = RefreshPacing::next(Since, m_refreshPosted, m_refreshTimer.isActive());
    switch (Step.kind) {
    case RefreshPacing::Step::Nothing:
        return;
    case RefreshPacing::Step::StartLatestTimer:
        m_refreshTimer.start(Step.timerMilliseconds);
        return;
    case RefreshPacing::Step::AtEndOfPass:
        m_refreshTimer.stop();
        m_refreshPosted = true;
        QMetaObject::invokeMethod(this, [this] {
            m_refreshPosted = false;
            refreshInsertedRows();
        }, Qt::QueuedConnection);
        return;
    }
}

void EventList::refreshInsertedRows()
{
    m_sinceRefresh.start();
    syncInsertedRows();
    // Scrolled away, the rows being read stay where they are: nothing to paint.
    if (TopRow() > 0)
        return;
    const qsizetype Unshown = m_shownRows < 0 ? RowCount() : RowCount() - m_shownRows;
    if (Unshown <= 0)
        return;
    if (m_shownRows < 0 || Unshown >= FullyVisibleRows()) {
        viewport()->update();
        return;
    }
    // The rows on screen move down as they are and only the new ones are drawn, at once, so that
    // rows arriving before the paint cannot put the drawn rows out of step with the moved ones.
    const int Shift = static_cast<int>(Unshown) * RowHeight();
    m_shownRows = RowCount();
    viewport()->scroll(0, Shift);
    viewport()->repaint(0, 0, viewport()->width(), Shift);
}

void EventList::syncInsertedRows()
{
    if (m_untoldRows == 0)
        return;
    UpdateVerticalRange();
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent Inserted(this, QAccessibleTableModelChangeEvent::RowsInserted);
        Inserted.setFirstRow(0);
        Inserted.setLastRow(static_cast<int>(std::min<qsizetype>(m_untoldRows, std::numeric_limits<int>::max()) - 1));
        QAccessible::updateAccessibility(&Inserted);
    }
    m_untoldRows = 0;
}

void EventList::Clear()
{
    Store.Clear();
    m_untoldRows = 0;
    m_shownRows = -1;
    Selection.Clear();
    CurrentOrdinal = -1;
    AnchorOrdinal = -1;
    ++ClearCount;
    UpdateVerticalRange();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent Reset(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&Reset);
    }
}

int EventList::ColumnCount() const
{
    return Captions->columnCount();
}

QString EventList::ColumnCaption(int Column) const
{
    return Captions->Caption(Column);
}

QString EventList::CellText(qsizetype Row, int Column) const
{
    if (Row < 0 || Row >= RowCount() || Column < 0 || Column >= ColumnCount())
        return {};
    if (Column == NumberColumn)
        return QString::number(RowCount() - Row);
    const StoredMessage Message = Store.At(OrdinalOf(Row));
    return RowCellText(DecodeRow(Message.Status, Message.Data1, Message.Data2), OrdinalOf(Row) + 1,
                       MomentOf(Store, OrdinalOf(Row)), Column);
}

QRect EventList::CellRect(qsizetype Row, int Column) const
{
    const qsizetype Top = (Row - TopRow()) * RowHeight();
    if (Top < std::numeric_limits<int>::min() / 2 || Top > std::numeric_limits<int>::max() / 2)
        return {};
    return QRect(HeaderView->sectionViewportPosition(Column), static_cast<int>(Top),
                 HeaderView->sectionSize(Column), RowHeight());
}

void EventList::Scroll(int Dx, int Dy)
{
    syncInsertedRows();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + Dx);
    const int Rows = qRound(static_cast<double>(Dy) / RowHeight());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + Rows);
}

qsizetype EventList::TopRow() const
{
    return verticalScrollBar()->value();
}

int EventList::RowHeight() const
{
    return RowHeightPixels;
}

QList<qsizetype> EventList::SelectedRows() const
{
    QList<qsizetype> Rows;
    Rows.reserve(Selection.Count());
    Selection.ForEachNewestFirst([&](qsizetype Ordinal) { Rows.append(RowOf(Ordinal)); });
    return Rows;
}

bool EventList::IsRowSelected(qsizetype Row) const
{
    return Row >= 0 && Row < RowCount() && Selection.Contains(OrdinalOf(Row));
}

void EventList::SelectRow(qsizetype Row)
{
    if (Row < 0 || Row >= RowCount())
        return;
    Selection.Select(OrdinalOf(Row), OrdinalOf(Row));
    viewport()->update();
}

void EventList::UnselectRow(qsizetype Row)
{
    if (Row < 0 || Row >= RowCount())
        return;
    Selection.Unselect(OrdinalOf(Row), OrdinalOf(Row));
    viewport()->update();
}

void EventList::SelectAll()
{
    if (RowCount() == 0)
        return;
    Selection.Select(0, RowCount() - 1);
    viewport()->update();
}

QList<int> EventList::ShownColumns() const
{
    QList<int> Columns;
    for (int Visual = 0; Visual < ColumnCount(); ++Visual)
        if (const int Column = HeaderView->logicalIndex(Visual); Column != 0 && !HeaderView->isSectionHidden(Column))
            Columns.append(Column);
    return Columns;
}

QString EventList::SelectionText() const
{
    const QList<int> Columns = ShownColumns();
    // Room for the usual row (number, byte text, type, values) saves regrowing on large selections.
    constexpr qsizetype TypicalLineLength = ByteTextLength + 48;
    QString Text;
    Text.reserve(Selection.Count() * TypicalLineLength);
    Selection.ForEachNewestFirst([&](qsizetype Ordinal) {
        if (!Text.isEmpty())
            Text += u'\n';
        AppendRowLine(Text, Store, Ordinal, Columns);
    });
    return Text;
}

void EventList::paintEvent(QPaintEvent* Event)
{
    // What the screen shows of the newest rows, for the next refresh to move rather than redraw;
    // a part drawn with rows the rest does not show yet leaves the next refresh a full repaint.
    if (Event->rect().contains(viewport()->rect()))
        m_shownRows = RowCount();
    else if (m_shownRows != RowCount())
        m_shownRows = -1;
    QPainter Painter(viewport());
    const int Height = RowHeight();
    const int Width = HeaderView->length() - HeaderView->offset();
    const qsizetype First = TopRow() + Event->rect().top() / Height;
    const qsizetype Last = std::min(RowCount() - 1, TopRow() + Event->rect().bottom() / Height);
    const QPalette& Colours = palette();
    const bool TimesShown = ShowsTime(ShownColumns());

    for (qsizetype Row = First; Row <= Last; ++Row) {
        const int Y = static_cast<int>(Row - TopRow()) * Height;
        const qsizetype Ordinal = OrdinalOf(Row);
        const bool Selected = Selection.Contains(Ordinal);
        if (Selected)
            Painter.fillRect(0, Y, Width, Height, Colours.brush(QPalette::Highlight));
        Painter.setPen(Colours.color(Selected ? QPalette::HighlightedText : QPalette::Text));
        const StoredMessage Message = Store.At(Ordinal);
        const RowTexts Texts = DecodeRow(Message.Status, Message.Data1, Message.Data2);
        const RowMoment Moment = TimesShown ? MomentOf(Store, Ordinal) : RowMoment{};
        for (int Column = 0; Column < ColumnCount(); ++Column) {
            const int X = HeaderView->sectionViewportPosition(Column);
            const int ColumnWidth = HeaderView->sectionSize(Column);
            if (ColumnWidth == 0)
                continue;
            const QString Text = RowCellText(Texts, RowCount() - Row, Moment, Column);
            Painter.drawText(QRect(X, Y, ColumnWidth, Height), Qt::AlignCenter, Text);
        }
        if (Ordinal == CurrentOrdinal && hasFocus()) {
            Painter.setPen(QPen(Colours.color(QPalette::Text), 1, Qt::DotLine));
            Painter.drawRect(0, Y, Width - 1, Height - 1);
        }
    }

    // One-pixel grid lines as filled rectangles: the same pixels as lines, a fraction of the work.
    const int Bottom = viewport()->height();
    for (int Y = Height - 1; Y < Bottom; Y += Height)
        Painter.fillRect(0, Y, Width, 1, GridLineColour);
    for (int Column = 0; Column < ColumnCount(); ++Column) {
        const int X = HeaderView->sectionViewportPosition(Column) + HeaderView->sectionSize(Column) - 1;
        if (HeaderView->sectionSize(Column) > 0)
            Painter.fillRect(X, 0, 1, Bottom + 1, GridLineColour);
    }
}

void EventList::resizeEvent(QResizeEvent* Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    UpdateGeometries();
}

void EventList::scrollContentsBy(int Dx, int)
{
    if (Dx != 0)
        HeaderView->setOffset(horizontalScrollBar()->value());
    if (!m_keepingPlace)
        viewport()->update();
}

void EventList::changeEvent(QEvent* Event)
{
    QAbstractScrollArea::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        UpdateGeometries();
}

int EventList::FullyVisibleRows() const
{
    return std::max(1, viewport()->height() / RowHeight());
}

void EventList::UpdateGeometries()
{
    m_shownRows = -1;
    RowHeightPixels = fontMetrics().height() + RowPadding;
    const int HeaderHeight = headerHeight();
    setViewportMargins(0, HeaderHeight, 0, 0);
    const QRect ViewportArea = viewport()->geometry();
    HeaderView->setGeometry(ViewportArea.left(), ViewportArea.top() - HeaderHeight, ViewportArea.width(),
                            HeaderHeight);
    horizontalScrollBar()->setRange(0, std::max(0, HeaderView->length() - ViewportArea.width()));
    horizontalScrollBar()->setPageStep(ViewportArea.width());
    verticalScrollBar()->setPageStep(FullyVisibleRows());
    UpdateVerticalRange();
}

int EventList::headerHeight() const
{
    // The header's own size hint measures every caption in bold, for highlighted sections, which
    // this list never shows: that loads a bold face before the first paint for no pixel of it. A
    // bold face is as tall as its regular one, so one line in the header's font measures the same.
    QStyleOptionHeader Option;
    Option.initFrom(HeaderView);
    Option.orientation = Qt::Horizontal;
    Option.text = QStringLiteral("M");
    return HeaderView->style()->sizeFromContents(QStyle::CT_HeaderSection, &Option, QSize(), HeaderView).height();
}

void EventList::UpdateVerticalRange()
{
    const qsizetype Hidden = std::max<qsizetype>(0, RowCount() - FullyVisibleRows());
    const int Maximum = static_cast<int>(std::min<qsizetype>(Hidden, std::numeric_limits<int>::max()));
    QScrollBar* Bar = verticalScrollBar();
    // The scroll area answers every range change with a posted call that lays it out again; while
    // the bar stays needed that would cost a wake-up per insert, so only show/hide changes are told.
    const QSignalBlocker Quiet(Bar->maximum() > 0 && Maximum > 0 ? Bar : nullptr);
    Bar->setRange(0, Maximum);
}
