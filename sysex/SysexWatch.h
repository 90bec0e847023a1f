// SPDX-License-Identifier: GPL-3.0-or-later
// Follows MIDI's sysex store a few times a second and keeps an index of the messages in it.
#pragma once

#include "sysex/SysexIndex.h"

#include <QByteArray>
#include <QObject>

class SysexWatch : public QObject {
    Q_OBJECT

public:
    // How often the store is looked at: often enough to follow it, rarely enough to cost nothing.
    static constexpr int IntervalMs = 250;

    explicit SysexWatch(QObject* parent = nullptr);
    ~SysexWatch() override;

    const SysexIndex& index() const { return m_index; }
    // Whether the index still describes the store. Run or Clear may have emptied the store since
    // the last look, and then its offsets name other bytes, or none: nothing may be read through it.
    bool current() const;
    // The `count` bytes from `offset` as the index knows them; empty when the index is not current.
    QByteArray bytesAt(qsizetype offset, qsizetype count) const;
    // When message `message` began to arrive, in microseconds since the clock's start; the index
    // must be current.
    qint64 timeOf(qsizetype message) const;

    // Looks at the store now rather than at the next tick.
    void refresh();
    // Empties the store through the port object's own operation.
    void clearStore();

signals:
    // The store was emptied: every message known before is gone.
    void emptied();
    // Bytes or a cut arrived: messages from `firstNew` on are new, and the one before it may have
    // grown or ended.
    void grew(qsizetype firstNew);
    // The watch is going while it is still whole: whatever reads it goes first.
    void goingAway();

private:
    SysexIndex m_index;
    quint64 m_clearCount = 0;
};
