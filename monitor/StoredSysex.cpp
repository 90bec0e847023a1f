// SPDX-License-Identifier: GPL-3.0-or-later
// The sysex store as a save of the whole list reads it: by offset, as long as it was when the save began.
#include "monitor/StoredSysex.h"

#include "midi/DI_ZAVI_Vurezed.h"
#include "midi/SysexStore.h"

#include <QPointer>

#include <algorithm>

namespace {

class StoredSysex : public SysexSource {
public:
    explicit StoredSysex(TMIDI* midi)
        : m_midi(midi)
        , m_length(midi->sysexStore().byteCount())
        , m_clears(midi->sysexStore().clearCount())
    {
    }

    qsizetype length() const override { return m_length; }
    // The port object goes with its store when the ports are switched.
    bool intact() const override { return m_midi && store().clearCount() == m_clears; }
    const char* piece(qsizetype offset, qsizetype& count) const override { return store().piece(offset, count); }
    qsizetype cutAfter(qsizetype offset) const override
    {
        const std::vector<qsizetype>& cuts = store().cuts();
        const auto cut = std::upper_bound(cuts.begin(), cuts.end(), offset);
        return cut == cuts.end() ? m_length : std::min(*cut, m_length);
    }
    qint64 lineTimeAt(qsizetype offset) const override { return store().lineTimeAt(offset); }
    qint64 clockStartUs() const override { return store().clockStartAt(0); }

private:
    const SysexStore& store() const { return m_midi->sysexStore(); }

    QPointer<TMIDI> m_midi;
    qsizetype m_length;
    quint64 m_clears;
};

} // namespace

std::unique_ptr<SysexSource> ReadStoredSysex(TMIDI* midi)
{
    if (!midi)
        return nullptr;
    return std::make_unique<StoredSysex>(midi);
}
