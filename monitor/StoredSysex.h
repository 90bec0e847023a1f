// SPDX-License-Identifier: GPL-3.0-or-later
// The sysex store as a save of the whole list reads it: by offset, as long as it was when the save began.
#pragma once

#include "eventlist/SysexSource.h"

#include <memory>

class TMIDI;

// A reader of `midi`'s store, or none without a port object.
std::unique_ptr<SysexSource> ReadStoredSysex(TMIDI* midi);
