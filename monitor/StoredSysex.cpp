// SPDX-License-Identifier: GPL-3.0-or-later
// The sysex store as a save of the whole list reads it: by offset, as long as it was when the save began.
#include "monitor/StoredSysex.h"

#include "midi/SysexStore.h"

#include <QPointer>

#include <algorithm>

namespace {

// Copies no sysex data: it keeps the length and clear count found at construction and reads the
// rest from the store, so data appended later lies beyond length().
class StoredSysex : public SysexSource {
public:
    StoredSysex(const SysexStore& store, const QObject* owner)
        : m_store(store)
        , m_owner(owner)
        , m_length(store.byteCount())
        , m_clears(store.clearCount())
    {
    }

    qsizetype length() const override { return m_length; }
    // The owner is tested first because the store goes with it; once the QPointer is null, m_store
    // is not touched. The other reading methods make no such test.
    bool intact() const override { return m_owner && m_store.clearCount() == m_clears; }
    const char* piece(qsizetype offset, qsizetype& count) const override { return m_store.piece(offset, count); }
    qsizetype cutAfter(qsizetype offset) const override
    {
        const std::vector<qsizetype>& cuts = m_store.cuts();
        // Finds the first cut strictly after offset, which needs cuts in ascending order. With
        // cuts 10 and 25 and length 20, offset 3 gives 10, and offset 10 gives 25, limited to 20.
        const auto cut = std::upper_bound(cuts.begin(), cuts.end(), offset);
        return cut == cuts.end() ? m_length : std::min(*cut, m_length);
    }
    qint64 lineTimeAt(qsizetype offset) const override { return m_store.lineTimeAt(offset); }
    qint64 clockStartUs() const override { return m_store.clockStartAt(0); }

private:
    const SysexStore& m_store;
    QPointer<const QObject> m_owner;
    qsizetype m_length;
    quint64 m_clears;
};

} // namespace

std::unique_ptr<SysexSource> ReadStoredSysex(const SysexStore& store, const QObject* owner)
{
    return std::make_unique<StoredSysex>(store, owner);
}
