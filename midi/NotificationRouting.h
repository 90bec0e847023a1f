// SPDX-License-Identifier: GPL-3.0-or-later
// The window procedure's routing of the device layer's input notifications to MIDI.
#pragma once

#include <QtGlobal>

#include <functional>

class QEvent;

// Called with the input's handle when the device layer tells that the input was lost for good, and
// why (mm::InputLostServerStopped or mm::InputLostPortGone).
using InputLostHandler = std::function<void(quintptr handle, quintptr why)>;

// True when `e` is an input notification: MM_MIM_OPEN and MM_MIM_CLOSE go to MIDI's
// HandleOpenClose, MM_MIM_DATA to HandleShortData, MM_MIM_LONGDATA to HandleLongData, the sysex
// cut to HandleSysexCut, the input-lost notice to `inputLost`. Notifications handed back by
// closing devices after MIDI is gone are dropped.
bool routeMidiNotification(QEvent* e, const InputLostHandler& inputLost);
