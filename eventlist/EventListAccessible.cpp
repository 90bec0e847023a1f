// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the event list readable by assistive technology as a table of cells.
#include "eventlist/EventListAccessible.h"

#include "eventlist/EventList.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <limits>
#include <tuple>

namespace {

int ToInt(qsizetype Value)
{
    return static_cast<int>(std::min<qsizetype>(Value, std::numeric_limits<int>::max()));
}

// One cell, bound to its message (by ordinal), so it follows the row as new rows arrive on top.
class EventCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    EventCellAccessible(EventList* List, QAccessibleInterface* Table, qsizetype Ordinal, int Column)
        : List(List), Table(Table), Generation(List->Generation()), Ordinal(Ordinal), Column(Column)
    {
    }

    bool isValid() const override
    {
        return List && List->Generation() == Generation && Ordinal < List->RowCount() && Column < List->ColumnCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return Table->window(); }
    QAccessibleInterface* parent() const override { return Table; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text Kind) const override
    {
        return isValid() && Kind == QAccessible::Name ? List->CellText(Row(), Column) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect Cell = List->CellRect(Row(), Column);
        return QRect(List->viewport()->mapToGlobal(Cell.topLeft()), Cell.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State Now;
        Now.selectable = true;
        Now.readOnly = true;
        Now.selected = isSelected();
        Now.invalid = !isValid();
        return Now;
    }
    void* interface_cast(QAccessible::InterfaceType Type) override
    {
        return Type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override { return isValid() && List->IsRowSelected(Row()); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return Column; }
    int rowIndex() const override { return isValid() ? ToInt(Row()) : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return Table; }

private:
    qsizetype Row() const { return List->RowCount() - 1 - Ordinal; }

    QPointer<EventList> List;
    QAccessibleInterface* Table;
    quint64 Generation;
    qsizetype Ordinal;
    int Column;
};

class EventListAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit EventListAccessible(EventList* List) : QAccessibleWidget(List, QAccessible::Table), List(List) {}
    ~EventListAccessible() override { ForgetCells(); }

    void* interface_cast(QAccessible::InterfaceType Type) override
    {
        if (Type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(Type);
    }
    int childCount() const override { return ToInt(List->RowCount() * List->ColumnCount()); }
    QAccessibleInterface* child(int Index) const override
    {
        const int Columns = List->ColumnCount();
        return Columns == 0 || Index < 0 ? nullptr : cellAt(Index / Columns, Index % Columns);
    }
    int indexOfChild(const QAccessibleInterface* Child) const override
    {
        const QAccessibleTableCellInterface* Cell =
            const_cast<QAccessibleInterface*>(Child)->tableCellInterface();
        if (!Cell || Cell->table() != this || Cell->rowIndex() < 0)
            return -1;
        return Cell->rowIndex() * List->ColumnCount() + Cell->columnIndex();
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int Row, int Column) const override
    {
        if (Row < 0 || Row >= List->RowCount() || Column < 0 || Column >= List->ColumnCount())
            return nullptr;
        if (CellsGeneration != List->Generation()) {
            ForgetCells();
            CellsGeneration = List->Generation();
        }
        const qsizetype Ordinal = List->RowCount() - 1 - Row;
        const auto Key = std::make_pair(Ordinal, Column);
        QAccessible::Id Id = Cells.value(Key);
        if (Id == 0) {
            auto* This = const_cast<EventListAccessible*>(this);
            Id = QAccessible::registerAccessibleInterface(new EventCellAccessible(List, This, Ordinal, Column));
            Cells.insert(Key, Id);
        }
        return QAccessible::accessibleInterface(Id);
    }
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> Selected;
        for (int Row : selectedRows())
            for (int Column = 0; Column < columnCount(); ++Column)
                Selected.append(cellAt(Row, Column));
        return Selected;
    }
    QString columnDescription(int Column) const override { return List->ColumnCaption(Column); }
    QString rowDescription(int Row) const override { return List->CellText(Row, 1); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return ToInt(List->SelectedRows().size()); }
    int columnCount() const override { return List->ColumnCount(); }
    int rowCount() const override { return ToInt(List->RowCount()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> Rows;
        for (qsizetype Row : List->SelectedRows())
            Rows.append(ToInt(Row));
        return Rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int Row) const override { return List->IsRowSelected(Row); }
    bool selectRow(int Row) override
    {
        List->SelectRow(Row);
        return List->IsRowSelected(Row);
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int Row) override
    {
        List->UnselectRow(Row);
        return !List->IsRowSelected(Row);
    }
    bool unselectColumn(int) override { return false; }
    // Cells are bound to messages, not positions, so inserts need no bookkeeping; Clear is seen by generation.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    void ForgetCells() const
    {
        for (QAccessible::Id Id : std::as_const(Cells))
            QAccessible::deleteAccessibleInterface(Id);
        Cells.clear();
    }

    EventList* List;
    mutable QHash<std::pair<qsizetype, int>, QAccessible::Id> Cells;
    mutable quint64 CellsGeneration = 0;
};

QAccessibleInterface* CreateEventListAccessible(const QString& ClassName, QObject* Object)
{
    if (ClassName == QLatin1String("EventList") && Object && Object->isWidgetType())
        return new EventListAccessible(static_cast<EventList*>(Object));
    return nullptr;
}

} // namespace

void InstallEventListAccessibility()
{
    static const bool Installed = [] {
        QAccessible::installFactory(CreateEventListAccessible);
        return true;
    }();
    Q_UNUSED(Installed);
}
