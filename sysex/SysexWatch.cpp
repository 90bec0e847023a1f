// SPDX-License-Identifier: GPL-3.0-or-later
// Follows MIDI's sysex store a few times a second and keeps an index of the messages in it.
#include "sysex/SysexWatch.h"

#include "midi/DI_ZAVI_Vurezed.h"
#include "wake/BeatPoll.h"

// Polls MIDI's sysex store and mirrors it in m_index, telling listeners by signals what changed.
// refresh() does the work: it drops the index when the store was emptied, then extends it with
// what arrived. Between two polls the store may move on, so bytesAt() and timeOf() check current()
// before they use an offset.
SysexWatch::SysexWatch(QObject* parent) : QObject(parent)
{
    if (MIDI)
        m_clearCount = MIDI->sysexStore().clearCount();
    new BeatPoll(IntervalMs, [this] { refresh(); }, MIDI ? &MIDI->Beat() : nullptr, this);
    refresh();
}

SysexWatch::~SysexWatch()
{
    // QObject::destroyed would come too late, after m_index is gone.
    emit goingAway();
}

bool SysexWatch::current() const
{
    return MIDI && MIDI->sysexStore().clearCount() == m_clearCount && MIDI->sysexStore().byteCount() >= m_index.byteCount();
}

QByteArray SysexWatch::bytesAt(qsizetype offset, qsizetype count) const
{
    if (!current() || offset < 0 || count <= 0 || offset + count > m_index.byteCount())
        return {};
    QByteArray bytes(count, Qt::Uninitialized);
    MIDI->sysexStore().read(offset, count, bytes.data());
    return bytes;
}

qint64 SysexWatch::timeOf(qsizetype message) const
{
    return current() ? MIDI->sysexStore().timeAt(m_index.offsetOf(message)) : 0;
}

void SysexWatch::refresh()
{
    if (!MIDI)
        return;
    const SysexStore& store = MIDI->sysexStore();
    const qsizetype length = store.byteCount();
    // A store emptied since the last look may have filled again past what was known.
    if (store.clearCount() != m_clearCount || length < m_index.byteCount()) {
        m_clearCount = store.clearCount();
        const bool hadAny = m_index.byteCount() > 0;
        m_index.clear();
        if (hadAny)
            emit emptied();
    }
    if (length == m_index.byteCount() && qsizetype(store.cuts().size()) == m_index.cutCount())
        return;
    // Taken before extend(): with 3 messages known, the next new one is row 3. After a clear it is
    // 0, and emptied() has gone out before grew().
    const qsizetype firstNew = m_index.messageCount();
    m_index.extend([&store](qsizetype offset, qsizetype& count) { return store.piece(offset, count); }, length,
                   store.cuts());
    emit grew(firstNew);
}

void SysexWatch::clearStore()
{
    if (MIDI)
        MIDI->ClearSysex();
    // Looks at once, so listeners needn't wait for the next poll.
    refresh();
}
