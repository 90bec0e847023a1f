// SPDX-License-Identifier: GPL-3.0-or-later
// A MIDI driver's device lists as names in device-index order, for finding a port by its name
// (the full names are the driver's own inputFullNames and outputFullNames).
#pragma once

#include "devices/ListedNames.h"

#include <QStringList>

// The names as the device records hold them, at most 32 characters.
inline QStringList inputNames(MidiDevices& devices)
{
    return listedNames(devices, &MidiDevices::inGetNumDevs, &MidiDevices::inGetDevName);
}

inline QStringList outputNames(MidiDevices& devices)
{
    return listedNames(devices, &MidiDevices::outGetNumDevs, &MidiDevices::outGetDevName);
}

// The index of the first name that contains `part`; -1 when none does.
inline int indexContaining(const QStringList& names, const QString& part)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].contains(part))
            return int(i);
    }
    return -1;
}
