// SPDX-License-Identifier: GPL-3.0-or-later
// Declarations shared by the MIDI units: the window message record, the sysex store, the events.
#pragma once

#include "devices/MidiRecords.h"
#include "midi/SysexArray.h"

#include <QtGlobal>

#include <functional>
#include <vector>

class QObject;

using mm::MIDIHDR;
using mm::MM_MIM_CLOSE;
using mm::MM_MIM_DATA;
using mm::MM_MIM_LONGDATA;
using mm::MM_MIM_OPEN;

// A notification as the main window's procedure hands it on.
struct TMessage {
    quint32 Msg = 0;
    quintptr WParam = 0;
    quintptr LParam = 0;
    qintptr Result = 0;
    // Ours: when the input's message arrived, in microseconds on the input's clock.
    quint64 Time = 0;
};

// Received system-exclusive bytes, in arrival order, read by offset (see SysexArray).
using TSysexArray = SysexArray;

using TShortMessageEvent = std::function<void(QObject* Sender, quint8 Status, quint8 Data1, quint8 Data2)>;
// The byte that caused the call is the last element of the sysex store.
using TSysexByteEvent = std::function<void(QObject* Sender)>;
