// SPDX-License-Identifier: GPL-3.0-or-later
// A titled group of radio buttons with a selected index, a free Tag and one click event.
#include "widgets/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

RadioGroup::RadioGroup(QWidget* parent)
    : QGroupBox(parent)
    , m_group(new QButtonGroup(this))
    , m_layout(new QGridLayout(this))
{
    m_group->setExclusive(true);
    // Two rows of items fit a group as low as the forms lay it out (57 pixels).
    m_layout->setContentsMargins(8, 0, 8, 0);
    m_layout->setVerticalSpacing(0);
}

void RadioGroup::SetItems(const QStringList& items)
{
    m_items = items;
    m_itemIndex = -1;
    BuildButtons();
}

void RadioGroup::SetColumns(int columns)
{
    m_columns = std::max(1, columns);
    ArrangeButtons();
}

void RadioGroup::SetItemIndex(int index)
{
    if (index < -1 || index >= m_buttons.size() || index == m_itemIndex)
        return;
    if (index >= 0) {
        // Checking the button raises OnClick through ButtonToggled.
        m_buttons[index]->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; clearing needs it lifted for a moment.
    m_group->setExclusive(false);
    m_buttons[m_itemIndex]->setChecked(false);
    m_group->setExclusive(true);
    m_itemIndex = -1;
    emit OnClick();
}

QRadioButton* RadioGroup::Button(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void RadioGroup::BuildButtons()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (int i = 0; i < m_items.size(); ++i) {
        auto* button = new QRadioButton(m_items[i], this);
        m_group->addButton(button, i);
        connect(button, &QRadioButton::toggled, this, [this, i](bool checked) { ButtonToggled(i, checked); });
        m_buttons.append(button);
    }
    ArrangeButtons();
}

void RadioGroup::ArrangeButtons()
{
    // Column by column: with ten items in five columns the first column holds items 0 and 1.
    const int rows = (static_cast<int>(m_buttons.size()) + m_columns - 1) / m_columns;
    for (QRadioButton* button : m_buttons)
        m_layout->removeWidget(button);
    for (int i = 0; i < m_buttons.size(); ++i)
        m_layout->addWidget(m_buttons[i], i % rows, i / rows);
}

void RadioGroup::ButtonToggled(int index, bool checked)
{
    // The button left behind reports its clearing too; only the newly checked one counts.
    if (!checked || index == m_itemIndex)
        return;
    m_itemIndex = index;
    emit OnClick();
}
