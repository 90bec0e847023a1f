// SPDX-License-Identifier: GPL-3.0-or-later
// A driver's device lists as names in device-index order, each read from one listing.
#include "devices/ListedNames.h"

QStringList listedNames(MidiDevices& devices, quint32 (MidiDevices::*count)(), QString (MidiDevices::*name)(quint32))
{
    QStringList names;
    const quint32 listed = (devices.*count)();
    for (quint32 i = 0; i < listed; ++i)
        names.append((devices.*name)(i));
    return names;
}

QStringList inputFullNames(MidiDevices& devices)
{
    return listedNames(devices, &MidiDevices::inGetNumDevs, &MidiDevices::inGetDevFullName);
}

QStringList outputFullNames(MidiDevices& devices)
{
    return listedNames(devices, &MidiDevices::outGetNumDevs, &MidiDevices::outGetDevFullName);
}
