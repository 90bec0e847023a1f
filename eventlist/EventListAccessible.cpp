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

// Answers a screen reader's questions about the list through Qt's table and cell interfaces. The
// table's cellAt turns a row and a shown column into an ordinal and a logical column, and makes
// and registers a cell for that pair when first asked. The cell works the other way, computing its
// present position at each call. Both compare the list's generation, which Clear raises: old cells
// turn invalid at once, and the table drops them at the next valid cellAt. Counts too large for
// Qt's int interfaces are capped here.
int toInt(qsizetype value)
{
    return static_cast<int>(std::min<qsizetype>(value, std::numeric_limits<int>::max()));
}

// One cell, bound to its message (by ordinal) and to its column of the list, so that it follows
// the row as new rows arrive on top and the column where the user moves it.
class EventCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    EventCellAccessible(EventList* list, QAccessibleInterface* table, qsizetype ordinal, int column)
        : m_list(list), m_table(table), m_generation(list->Generation()), m_ordinal(ordinal), m_column(column)
    {
    }

    bool isValid() const override
    {
        // The pointer is tested first, as it turns null when the list is destroyed. The ordinal
        // alone would not do: after a Clear and ten new messages ordinal 4 is in range again but
        // names another message, and the generation tells them apart. Hiding the column makes the
        // cell invalid until it is shown again.
        return m_list && m_list->Generation() == m_generation && m_ordinal < m_list->RowCount()
            && m_list->ShownColumns().contains(m_column);
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_table->window(); }
    QAccessibleInterface* parent() const override { return m_table; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        return isValid() && kind == QAccessible::Name ? m_list->CellText(row(), m_column) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect cell = m_list->CellRect(row(), m_column);
        return QRect(m_list->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State now;
        now.selectable = true;
        now.readOnly = true;
        now.selected = isSelected();
        now.invalid = !isValid();
        return now;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast yields the address of the second base, which differs from this; a bare this
        // passed through void* would be read as the wrong interface.
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override { return isValid() && m_list->IsRowSelected(row()); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return isValid() ? int(m_list->ShownColumns().indexOf(m_column)) : -1; }
    int rowIndex() const override { return isValid() ? toInt(row()) : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return m_table; }

private:
    // Needs a live list, so callers check isValid() first. With 10 rows, ordinal 7 is row 2; one
    // more message makes it row 3.
    qsizetype row() const { return m_list->RowCount() - 1 - m_ordinal; }

    QPointer<EventList> m_list;
    QAccessibleInterface* m_table;
    quint64 m_generation;
    qsizetype m_ordinal;
    int m_column;
};

// The list as shown: the columns Copy gives, in the order shown, without the row's own
// (invisible) caption, so that a screen reader hears what the screen shows.
class EventListAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit EventListAccessible(EventList* list) : QAccessibleWidget(list, QAccessible::Table), m_list(list) {}
    // The cells hold a bare pointer to this table, so they must go with it.
    ~EventListAccessible() override { forgetCells(); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    int childCount() const override { return toInt(m_list->RowCount() * columnCount()); }
    QAccessibleInterface* child(int index) const override
    {
        const int columns = columnCount();
        // Cells are numbered row by row: with 5 columns shown, index 12 is row 2, column 2. Having
        // no columns shown is caught before it becomes a division by zero.
        return columns == 0 || index < 0 ? nullptr : cellAt(index / columns, index % columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QAccessibleTableCellInterface* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        // A cell of another table has no index here, nor has one no longer valid, whose rowIndex()
        // is -1.
        if (!cell || cell->table() != this || cell->rowIndex() < 0)
            return -1;
        return cell->rowIndex() * columnCount() + cell->columnIndex();
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        const QList<int> shown = m_list->ShownColumns();
        if (row < 0 || row >= m_list->RowCount() || column < 0 || column >= shown.size())
            return nullptr;
        // Ordinals start again at 0 after a Clear, so an old key would find a cell that stays
        // invalid; the old cells must go before the lookup.
        if (m_cellsGeneration != m_list->Generation()) {
            forgetCells();
            m_cellsGeneration = m_list->Generation();
        }
        const qsizetype ordinal = m_list->RowCount() - 1 - row;
        // The key holds the logical column, so a moved column finds its existing cells.
        const auto key = std::make_pair(ordinal, shown[column]);
        // value() gives 0 for an absent key, which here means that the cell is not made yet.
        QAccessible::Id id = m_cells.value(key);
        if (id == 0) {
            auto* self = const_cast<EventListAccessible*>(this);
            // Registering hands the cell to Qt's accessibility cache, which owns it from then on;
            // the hash keeps only the id.
            id = QAccessible::registerAccessibleInterface(new EventCellAccessible(m_list, self, ordinal, key.second));
            m_cells.insert(key, id);
        }
        return QAccessible::accessibleInterface(id);
    }
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> selected;
        for (int row : selectedRows())
            for (int column = 0; column < columnCount(); ++column)
                selected.append(cellAt(row, column));
        return selected;
    }
    QString columnDescription(int column) const override
    {
        const QList<int> shown = m_list->ShownColumns();
        return column >= 0 && column < shown.size() ? m_list->ColumnCaption(shown[column]) : QString();
    }
    // Column 1 is the message number: with 10 rows, row 0 reads 10 and row 9 reads 1.
    QString rowDescription(int row) const override { return m_list->CellText(row, 1); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return toInt(m_list->SelectedRows().size()); }
    int columnCount() const override { return int(m_list->ShownColumns().size()); }
    int rowCount() const override { return toInt(m_list->RowCount()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        for (qsizetype row : m_list->SelectedRows())
            rows.append(toInt(row));
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return m_list->IsRowSelected(row); }
    bool selectRow(int row) override
    {
        // The list ignores a row out of range, so the answer is read back from it rather than
        // assumed.
        m_list->SelectRow(row);
        return m_list->IsRowSelected(row);
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override
    {
        m_list->UnselectRow(row);
        return !m_list->IsRowSelected(row);
    }
    bool unselectColumn(int) override { return false; }
    // Cells are bound to messages and columns, not positions, so inserts and moved columns need no
    // bookkeeping; Clear is seen by generation.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    void forgetCells() const
    {
        // Deleting by id destroys the cell and its entry in Qt's cache together; a plain delete
        // would leave the entry dangling.
        for (QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    EventList* m_list;
    mutable QHash<std::pair<qsizetype, int>, QAccessible::Id> m_cells;
    mutable quint64 m_cellsGeneration = 0;
};

QAccessibleInterface* createEventListAccessible(const QString& className, QObject* object)
{
    // The static_cast below rests on this name match. Returning nullptr for other classes lets Qt
    // go on to its other factories.
    if (className == QLatin1String("EventList") && object && object->isWidgetType())
        return new EventListAccessible(static_cast<EventList*>(object));
    return nullptr;
}

} // namespace

void InstallEventListAccessibility()
{
    // Each list's constructor comes here, but a static's initialiser runs once, so the factory is
    // installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(createEventListAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}
