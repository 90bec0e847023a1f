// SPDX-License-Identifier: GPL-3.0-or-later
// One save of the event list to a file: the rows it holds, the file replaced whole or not at all, the
// progress with Cancel, a list cleared meanwhile, and the box that says why a save failed.
#pragma once

#include "eventlist/RowSelection.h"
#include "eventlist/SaveProgress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSaveFile>

#include <functional>
#include <optional>
#include <vector>

class EventList;

class SaveRun {
public:
    // The order in which the rows are handed to the saver.
    enum class Order { NewestFirst, OldestFirst };

    // The rows are the selected ones of `list`, or all when none is, as the list is now: rows never
    // change once listed, so their ordinals stand for them for the whole save.
    SaveRun(const EventList& list, Order order, const QString& path, QWidget* owner);

    // True when no row is selected and the save holds the whole list.
    bool everything() const { return m_everything; }
    // The ordinal of the first row handed on, or -1 when there is none.
    qsizetype firstOrdinal() const;
    // `count` items the saver writes besides the rows, for the progress shown.
    void addItems(qsizetype count) { m_total += count; }
    // The save also stops, with `reason`, once `intact` answers false: what it reads besides the list is gone.
    void alsoNeeds(std::function<bool()> intact, const QString& reason);

    // Opens the file, and the progress dialog `title` saying `label` after `progressDelayMs`; false,
    // after a box owned by the owner tells why, when the file cannot be opened.
    bool open(const QString& title, const QString& label, int progressDelayMs);
    // Hands each row's ordinal to `writeRow`, which answers how many items it wrote. Now and then,
    // once `handOn` has written out what is held, shows the progress and lets what waits be handled.
    // False when the save stopped: `handOn` failed, the user cancelled, or the list was cleared.
    // `writeRow` may itself count items with step(); its answer is counted after it.
    bool forEachRow(const std::function<qsizetype(qsizetype ordinal)>& writeRow,
                    const std::function<bool()>& handOn = {});
    // Counts `items` written, and now and then does what forEachRow does between rows; false when
    // the save stopped, then and on every later call.
    bool step(qsizetype items);
    // Writes all of `bytes`; false, after telling why, when they could not be.
    bool write(const QByteArray& bytes);
    bool write(const char* bytes, qsizetype count);
    // Writes `bytes` over what the file holds from `position` on, and goes on from after them.
    bool writeAt(qint64 position, const QByteArray& bytes);
    // Puts the file in place of the earlier one; false, after telling why, when it could not.
    bool commit();

private:
    // Shows the progress and handles what waits; false when the save must stop.
    bool lookAround();
    bool fail(const QString& reason);

    QPointer<const EventList> m_list;
    quint64 m_generation;
    bool m_everything;
    std::vector<OrdinalRange> m_ranges; // in the order the rows are handed on
    Order m_order;
    qsizetype m_total = 0;
    qsizetype m_done = 0;
    QString m_path;
    QWidget* m_owner;
    QSaveFile m_file;
    // Made once the file is open, so that it never shows over a box that says the file could not be.
    std::optional<SaveProgress> m_progress;
    QElapsedTimer m_slice;
    // Counted since the last look around: the clock is read only now and then.
    qsizetype m_steps = 0;
    qsizetype m_itemsSinceLook = 0;
    std::function<bool()> m_handOn;
    std::function<bool()> m_intact;
    QString m_notIntactReason;
    bool m_stopped = false;
};
