// SPDX-License-Identifier: GPL-3.0-or-later
// What the device layer lost on the way, never silently, and the loops it cut: its running totals,
// read at once.
#pragma once

#include <QtGlobal>

// Each count runs from when the device layer was made; a new kind of loss is one more field here,
// in the difference below and in the status bar's description.
struct DeliveryLosses {
    // Received messages that found no room on their way to the UI thread.
    quint64 input = 0;
    // Sent messages that an output could not take for want of room.
    quint64 output = 0;
    // Periods a MIDI server skipped while an input was open (JACK's xruns): messages in them may
    // be lost before they reach the device layer.
    quint64 xruns = 0;
    // Sent messages that an output refused because its server had stopped.
    quint64 outputServerStopped = 0;
    // Connections from an output of ours to an input of ours that the device layer took away.
    quint64 loopsCut = 0;
    // Received system-exclusive messages of which a piece found no room: kept only up to it, if at all.
    quint64 sysexDamaged = 0;

    // What was lost since `base` was read.
    DeliveryLosses since(const DeliveryLosses& base) const
    {
        return {input - base.input,
                output - base.output,
                xruns - base.xruns,
                outputServerStopped - base.outputServerStopped,
                loopsCut - base.loopsCut,
                sysexDamaged - base.sysexDamaged};
    }
};
