// SPDX-License-Identifier: GPL-3.0-or-later
// A model with columns and no rows: it gives the event list's header its centred captions.
#include "eventlist/ColumnCaptionModel.h"

// Feeds a header view from a list of strings: AppendColumn announces each new section to attached
// views, and headerData answers with its text and centring, while other roles, vertical headers
// and sections out of range get an empty variant.
void ColumnCaptionModel::AppendColumn(const QString& Caption)
{
    beginInsertColumns({}, Captions.size(), Captions.size());
    Captions.append(Caption);
    endInsertColumns();
}

int ColumnCaptionModel::rowCount(const QModelIndex&) const
{
    return 0;
}

int ColumnCaptionModel::columnCount(const QModelIndex& Parent) const
{
    // A valid parent stands for a cell, and cells have no columns under them.
    return Parent.isValid() ? 0 : static_cast<int>(Captions.size());
}

QVariant ColumnCaptionModel::data(const QModelIndex&, int) const
{
    return {};
}

QVariant ColumnCaptionModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= Captions.size())
        return {};
    if (Role == Qt::DisplayRole)
        return Captions[Section];
    if (Role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}
