// SPDX-License-Identifier: GPL-3.0-or-later
// What the device layer lost on the way, never silently: its running totals, read at once.
#pragma once

#include <QtGlobal>

// Each count runs from when the device layer was made; a new kind of loss is one more field here,
// in the difference below and in the status bar's description.
struct DeliveryLosses {
    // Received messages that found no room on their way to the UI thread.
    quint64 input = 0;
    // Sent messages that an output could not take (full, or its server gone).
    quint64 output = 0;
    // Periods a MIDI server skipped while an input was open (JACK's xruns): messages in them may
    // be lost before they reach the device layer.
    quint64 xruns = 0;
    // Received system-exclusive messages of which a piece found no room: kept only up to it, if at all.
    quint64 sysexDamaged = 0;

    // What was lost since `base` was read.
    DeliveryLosses since(const DeliveryLosses& base) const
    {
        return {input - base.input, output - base.output, xruns - base.xruns, sysexDamaged - base.sysexDamaged};
    }
};
