// The name a device is listed under: at most 32 characters, never empty.
#include "platform/DeviceName.h"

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
    // A character of two UTF-16 units across the cut is dropped whole, not halved.
    const qsizetype length = read.size() > NameCapacity && read.at(NameCapacity).isLowSurrogate()
                                 ? NameCapacity - 1
                                 : NameCapacity;
    return read.left(length);
}
