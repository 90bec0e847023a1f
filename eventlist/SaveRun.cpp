// SPDX-License-Identifier: GPL-3.0-or-later
// One save of the event list to a file: the rows it holds, the file replaced whole or not at all, the
// progress with Cancel, a list cleared meanwhile, and the box that says why a save failed.
#include "eventlist/SaveRun.h"

#include "eventlist/EventList.h"
#include "widgets/SavePrompts.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Work between two looks at the event loop: short enough that input never piles up.
constexpr qint64 SliceMs = 20;
// Rows or bytes between two reads of the clock: a row costs little, a byte far less.
constexpr qsizetype StepsBetweenLooks = 1024;
constexpr qsizetype ItemsBetweenLooks = 64 * 1024;

} // namespace

SaveRun::SaveRun(const EventList& list, Order order, const QString& path, QWidget* owner)
    : m_list(&list)
    , m_generation(list.Generation())
    , m_everything(list.Selected().IsEmpty())
    , m_ranges(m_everything ? std::vector<OrdinalRange>{{0, list.RowCount() - 1}} : list.Selected().RangesNewestFirst())
    , m_order(order)
    , m_path(path)
    , m_owner(owner)
    , m_file(path)
{
    if (order == Order::OldestFirst)
        std::reverse(m_ranges.begin(), m_ranges.end());
    for (const OrdinalRange& range : m_ranges)
        m_total += range.Last - range.First + 1;
}

qsizetype SaveRun::firstOrdinal() const
{
    if (m_ranges.empty() || m_ranges.front().Last < m_ranges.front().First)
        return -1;
    return m_order == Order::OldestFirst ? m_ranges.front().First : m_ranges.front().Last;
}

bool SaveRun::open(const QString& title, const QString& label, int progressDelayMs)
{
    if (!m_file.open(QIODevice::WriteOnly))
        return fail(WriteFailureReason(m_file));
    m_progress.emplace(label, title, m_owner, progressDelayMs);
    m_slice.start();
    return true;
}

void SaveRun::alsoNeeds(std::function<bool()> intact, const QString& reason)
{
    m_intact = std::move(intact);
    m_notIntactReason = reason;
}

bool SaveRun::forEachRow(const std::function<qsizetype(qsizetype ordinal)>& writeRow,
                         const std::function<bool()>& handOn)
{
    m_handOn = handOn;
    for (const OrdinalRange& range : m_ranges) {
        const qsizetype rows = range.Last - range.First + 1;
        for (qsizetype row = 0; row < rows; ++row)
            if (!step(writeRow(m_order == Order::NewestFirst ? range.Last - row : range.First + row)))
                return false;
    }
    return !m_stopped;
}

bool SaveRun::step(qsizetype items)
{
    if (m_stopped)
        return false;
    m_done += items;
    m_itemsSinceLook += items;
    if (++m_steps < StepsBetweenLooks && m_itemsSinceLook < ItemsBetweenLooks)
        return true;
    m_steps = 0;
    m_itemsSinceLook = 0;
    if (m_slice.elapsed() < SliceMs)
        return true;
    if ((m_handOn && !m_handOn()) || !lookAround()) {
        m_stopped = true;
        return false;
    }
    m_slice.restart();
    return true;
}

bool SaveRun::lookAround()
{
    // Modal once shown, the dialog lets input be handled as it updates; before that only the
    // monitor's own notifications are, so that no click reaches the list meanwhile.
    m_progress->setDone(m_done, m_total);
    if (!m_progress->isVisible())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (m_progress->wasCanceled()) {
        m_file.cancelWriting();
        return false;
    }
    if (!m_list || m_list->Generation() != m_generation)
        return fail(QStringLiteral("the list was cleared while it was being saved"));
    if (m_intact && !m_intact())
        return fail(m_notIntactReason);
    return true;
}

bool SaveRun::write(const QByteArray& bytes)
{
    return write(bytes.constData(), bytes.size());
}

bool SaveRun::write(const char* bytes, qsizetype count)
{
    return m_file.write(bytes, count) == count || fail(WriteFailureReason(m_file));
}

bool SaveRun::writeAt(qint64 position, const QByteArray& bytes)
{
    return (m_file.seek(position) || fail(WriteFailureReason(m_file))) && write(bytes);
}

bool SaveRun::commit()
{
    return m_file.commit() || fail(WriteFailureReason(m_file));
}

bool SaveRun::fail(const QString& reason)
{
    m_stopped = true;
    // Closed for good first: still due or open, the progress would show over the box and take its input.
    if (m_progress)
        m_progress->cancel();
    FailSave(m_file, m_owner, m_path, reason);
    return false;
}
