// SPDX-License-Identifier: GPL-3.0-or-later
// The window procedure's routing of the device layer's input notifications to MIDI.
#include "midi/NotificationRouting.h"

#include "devices/MidiNotifyEvent.h"
#include "midi/DI_ZAVI_Vurezed.h"

// Unpacks a device-layer event into a TMessage, arrival time included, and passes it to the
// matching MIDI handler. The result tells whether the event was a notification, not whether
// anything acted on it: unknown messages also give true.
bool routeMidiNotification(QEvent* e, const InputLostHandler& inputLost)
{
    if (e->type() != MidiNotifyEvent::eventType())
        return false;
    if (!MIDI)
        return true;
    const auto* notification = static_cast<MidiNotifyEvent*>(e);
    TMessage routed{notification->message(), notification->wParam(), notification->lParam(), 0,
                    notification->arrivalUs()};
    switch (routed.Msg) {
    case MM_MIM_OPEN:
    case MM_MIM_CLOSE: MIDI->HandleOpenClose(routed); break;
    case MM_MIM_DATA: MIDI->HandleShortData(routed); break;
    case MM_MIM_LONGDATA: MIDI->HandleLongData(routed); break;
    case mm::SysexCutMessage: MIDI->HandleSysexCut(routed); break;
    case mm::InputLostMessage:
        // Calling an empty std::function throws, so a caller without a handler may pass an empty
        // one.
        if (inputLost)
            inputLost(routed.WParam, routed.LParam);
        break;
    default: break;
    }
    return true;
}
