// SPDX-License-Identifier: GPL-3.0-or-later
// The name a device is listed under: at most 32 characters, never empty.
#include "devices/DeviceName.h"

namespace {
constexpr int NameCapacity = 32;
// A long name keeps its start (the client) and its end: ports of one client differ at the end
// ("... MIDI 1", "... MIDI 2"), so cutting the end off would list them all alike.
constexpr int HeadLength = 10;
constexpr int TailLength = NameCapacity - HeadLength - 1;
const QChar Ellipsis(0x2026);

// The cuts never leave half of a character that takes two code units.
QString head(const QString& name)
{
    QString kept = name.left(HeadLength);
    if (kept.back().isHighSurrogate())
        kept.chop(1);
    return kept;
}

QString tail(const QString& name)
{
    QString kept = name.right(TailLength);
    if (kept.front().isLowSurrogate())
        kept.remove(0, 1);
    return kept;
}
}

QString DeviceName(const QString& read, MidiDirection direction, quint32 deviceId)
{
    if (read.isEmpty()) {
        const auto text = direction == MidiDirection::In ? QStringLiteral("MIDI In device %1")
                                                         : QStringLiteral("MIDI Out device %1");
        return text.arg(deviceId);
    }
    // A name comes from whoever made the port: it is listed on one line.
    QString name = read.size() <= NameCapacity ? read : head(read) + Ellipsis + tail(read);
    for (QChar& ch : name) {
        if (ch.category() == QChar::Other_Control)
            ch = u' ';
    }
    return name;
}
