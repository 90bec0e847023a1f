// SPDX-License-Identifier: GPL-3.0-or-later
// The sysex store as a save of the whole list takes it: its bytes, and each message with when it came.
#pragma once

#include "eventlist/SysexSnapshot.h"

class SysexStore;

SysexSnapshot TakeStoredSysex(const SysexStore& store);
