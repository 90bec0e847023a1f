// SPDX-License-Identifier: GPL-3.0-or-later
// A MIDI driver's device lists as names in device-index order, for finding a port by its name.
#pragma once

#include "devices/MidiDevices.h"

#include <QStringList>

// One listing: the count, then the name of each device in it.
inline QStringList listedNames(MidiDevices& devices, quint32 (MidiDevices::*count)(),
                               QString (MidiDevices::*name)(quint32))
{
    QStringList names;
    const quint32 listed = (devices.*count)();
    for (quint32 i = 0; i < listed; ++i)
        names.append((devices.*name)(i));
    return names;
}

// The names as the device records hold them, at most 32 characters.
inline QStringList inputNames(MidiDevices& devices)
{
    return listedNames(devices, &MidiDevices::inGetNumDevs, &MidiDevices::inGetDevName);
}

inline QStringList outputNames(MidiDevices& devices)
{
    return listedNames(devices, &MidiDevices::outGetNumDevs, &MidiDevices::outGetDevName);
}

// The names as the APIs give them, uncut.
inline QStringList inputFullNames(MidiDevices& devices)
{
    return listedNames(devices, &MidiDevices::inGetNumDevs, &MidiDevices::inGetDevFullName);
}

inline QStringList outputFullNames(MidiDevices& devices)
{
    return listedNames(devices, &MidiDevices::outGetNumDevs, &MidiDevices::outGetDevFullName);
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
