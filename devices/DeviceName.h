// SPDX-License-Identifier: GPL-3.0-or-later
// The name a device is listed under: at most 32 characters, never empty.
#pragma once

#include <QString>

enum class MidiDirection { In, Out };

// `read` is what the driver answered; a name that could not be read gets a text of ours.
QString DeviceName(const QString& read, MidiDirection direction, quint32 deviceId);
