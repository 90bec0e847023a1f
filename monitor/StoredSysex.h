// SPDX-License-Identifier: GPL-3.0-or-later
// The sysex store as a save of the whole list reads it: by offset, as long as it was when the save began.
#pragma once

#include "eventlist/SysexSource.h"

#include <memory>

class QObject;
class SysexStore;

// A reader of `store`, which goes with `owner` (the port object goes when the ports are switched).
std::unique_ptr<SysexSource> ReadStoredSysex(const SysexStore& store, const QObject* owner);
