// SPDX-License-Identifier: GPL-3.0-or-later
// A driver's device lists as names in device-index order, each read from one listing.
#pragma once

#include "devices/MidiDevices.h"

#include <QStringList>

// One listing: the count, then the name of each device in it.
QStringList listedNames(MidiDevices& devices, quint32 (MidiDevices::*count)(), QString (MidiDevices::*name)(quint32));

// The names as the APIs give them, uncut, of every device listed now.
QStringList inputFullNames(MidiDevices& devices);
QStringList outputFullNames(MidiDevices& devices);
