// SPDX-License-Identifier: GPL-3.0-or-later
// The sysex store as a save of the whole list takes it: its bytes, and each message with when it came.
#include "monitor/StoredSysex.h"

#include "midi/SysexStore.h"
#include "sysex/SysexIndex.h"

SysexSnapshot TakeStoredSysex(const SysexStore& store)
{
    SysexSnapshot snapshot;
    snapshot.bytes = QByteArray(store.byteCount(), Qt::Uninitialized);
    store.read(0, store.byteCount(), snapshot.bytes.data());
    SysexIndex index;
    index.extend(snapshot.bytes.constData(), snapshot.bytes.size(), store.cuts());
    snapshot.messages.reserve(size_t(index.messageCount()));
    for (qsizetype message = 0; message < index.messageCount(); ++message) {
        const qsizetype offset = index.offsetOf(message);
        snapshot.messages.push_back({offset, index.lengthOf(message), store.lineTimeAt(offset), index.isComplete(message)});
    }
    snapshot.clockStartUs = store.clockStartAt(0);
    return snapshot;
}
