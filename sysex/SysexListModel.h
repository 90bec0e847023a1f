// SPDX-License-Identifier: GPL-3.0-or-later
// The captured system-exclusive messages as rows: number, time, length, manufacturer and first bytes.
#pragma once

#include <QAbstractTableModel>

class SysexWatch;

class SysexListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Number, Time, Length, Manufacturer, FirstBytes, ColumnCount };
    // Bytes shown in the first-bytes column.
    static constexpr qsizetype FirstBytesShown = 16;

    explicit SysexListModel(SysexWatch& watch, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void follow(qsizetype firstNew);
    void reset();

    SysexWatch& m_watch;
    // The rows announced to the views; the index may already know more.
    int m_rows = 0;
};
