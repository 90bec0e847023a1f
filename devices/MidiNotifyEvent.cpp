// SPDX-License-Identifier: GPL-3.0-or-later
// One input notification of the MIDI device layer as it reaches the callback object.
#include "devices/MidiNotifyEvent.h"

QEvent::Type MidiNotifyEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
