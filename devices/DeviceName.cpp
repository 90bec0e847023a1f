// SPDX-License-Identifier: GPL-3.0-or-later
// The name a device is listed under: at most 32 characters, never empty.
#include "devices/DeviceName.h"

namespace {
constexpr int NameCapacity = 32;
}

QString DeviceName(const QString& read, MidiDirection direction, quint32 deviceId)
{
    if (read.isEmpty()) {
        const auto text = direction == MidiDirection::In ? QStringLiteral("MIDI In device %1")
                                                         : QStringLiteral("MIDI Out device %1");
        return text.arg(deviceId);
    }
    // A name comes from whoever made the port: it is listed on one line, and the cut never
    // leaves half of a character that takes two code units.
    QString name = read.left(NameCapacity);
    if (name.size() == NameCapacity && name.back().isHighSurrogate())
        name.chop(1);
    for (QChar& ch : name) {
        if (ch.category() == QChar::Other_Control)
            ch = u' ';
    }
    return name;
}
