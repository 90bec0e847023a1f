// SPDX-License-Identifier: GPL-3.0-or-later
// A titled group of radio buttons with a selected index, a free Tag and one click event.
#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

// The items stand in `Columns` columns, filled column by column. Disabling the group
// (setEnabled) disables every item. OnClick is raised exactly when ItemIndex changes,
// whether a user picked another item or code set a different index; picking the selected
// item or setting the index it already has raises nothing.
class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    explicit RadioGroup(QWidget* parent = nullptr);

    QStringList Items() const { return m_items; }
    void SetItems(const QStringList& items);

    int Columns() const { return m_columns; }
    void SetColumns(int columns);

    // -1 when no item is selected.
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);

    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // The item's button, for input and inspection; null outside 0 .. Items().size() - 1.
    QRadioButton* Button(int index) const;

signals:
    void OnClick();

private:
    void BuildButtons();
    void ArrangeButtons();
    void ButtonToggled(int index, bool checked);

    QStringList m_items;
    int m_columns = 1;
    int m_itemIndex = -1;
    int m_tag = 0;
    QList<QRadioButton*> m_buttons;
    QButtonGroup* m_group;
    QGridLayout* m_layout;
};
