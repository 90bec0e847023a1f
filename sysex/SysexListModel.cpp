// SPDX-License-Identifier: GPL-3.0-or-later
// The captured system-exclusive messages as rows: number, time, length, manufacturer and first bytes.
#include "sysex/SysexListModel.h"

#include "monitor/core/TimeText.h"
#include "sysex/SysexText.h"
#include "sysex/SysexWatch.h"

#include <limits>

namespace {
// Views count rows in int; a store of 2 GiB could hold more three-byte messages than that.
int shownRows(qsizetype messages)
{
    return int(std::min<qsizetype>(messages, std::numeric_limits<int>::max()));
}
}

SysexListModel::SysexListModel(SysexWatch& watch, QObject* parent)
    : QAbstractTableModel(parent)
    , m_watch(watch)
    , m_rows(shownRows(watch.index().messageCount()))
{
    connect(&watch, &SysexWatch::grew, this, &SysexListModel::follow);
    connect(&watch, &SysexWatch::emptied, this, &SysexListModel::reset);
}

int SysexListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int SysexListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SysexListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == FirstBytes || index.column() == Manufacturer
                   ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // Until the watch tells the rows of an emptied store gone, they show nothing.
    if (role != Qt::DisplayRole || !m_watch.current())
        return {};
    const SysexIndex& messages = m_watch.index();
    const qsizetype message = index.row();
    const qsizetype length = messages.lengthOf(message);
    switch (index.column()) {
    case Number: return QString::number(message + 1);
    case Time: return TimeText(m_watch.timeOf(message));
    case Length: return SysexLengthText(length, messages.endingOf(message));
    default: break;
    }
    // Only the bytes a cell shows are read: the store can be a flood of many megabytes.
    const QByteArray bytes = m_watch.bytesAt(messages.offsetOf(message), std::min(length, FirstBytesShown));
    switch (index.column()) {
    case Manufacturer: return SysexManufacturerText(bytes.constData(), std::min(length, bytes.size()));
    case FirstBytes: return SysexFirstBytesText(bytes.constData(), length, FirstBytesShown);
    default: return {};
    }
}

QVariant SysexListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Number: return QStringLiteral("#");
    case Time: return QStringLiteral("Time");
    case Length: return QStringLiteral("Bytes");
    case Manufacturer: return QStringLiteral("Manufacturer");
    case FirstBytes: return QStringLiteral("First bytes");
    default: return {};
    }
}

void SysexListModel::follow(qsizetype firstNew)
{
    // The last message known before may have grown or been completed in place.
    if (firstNew > 0 && firstNew <= m_rows)
        emit dataChanged(index(int(firstNew) - 1, 0), index(int(firstNew) - 1, ColumnCount - 1));
    const int rows = shownRows(m_watch.index().messageCount());
    if (rows <= m_rows)
        return;
    beginInsertRows({}, m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
}

void SysexListModel::reset()
{
    beginResetModel();
    m_rows = shownRows(m_watch.index().messageCount());
    endResetModel();
}
