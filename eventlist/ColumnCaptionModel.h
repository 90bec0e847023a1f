// SPDX-License-Identifier: GPL-3.0-or-later
// A model with columns and no rows: it gives the event list's header its centred captions.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class ColumnCaptionModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void AppendColumn(const QString& Caption);
    QString Caption(int Column) const { return Captions.value(Column); }
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

private:
    QStringList Captions;
};
