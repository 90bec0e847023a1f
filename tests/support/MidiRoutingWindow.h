// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the main window in tests: its event() is the window procedure that hands the
// device layer's notifications to MIDI.
#pragma once

#include "midi/DI_ZAVI_Vurezed.h"
#include "devices/MidiNotifyEvent.h"

#include <QList>
#include <QWidget>

class MidiRoutingWindow : public QWidget {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != MidiNotifyEvent::eventType())
            return QWidget::event(e);
        const auto* notification = static_cast<MidiNotifyEvent*>(e);
        TMessage message{notification->message(), notification->wParam(), notification->lParam(), 0};
        received.append(message.Msg);
        if (!MIDI)
            return true; // what the closing devices handed back after the unit shut down
        switch (message.Msg) {
        case MM_MIM_OPEN:
        case MM_MIM_CLOSE:
            MIDI->HandleOpenClose(message);
            break;
        case MM_MIM_DATA:
            MIDI->HandleShortData(message);
            break;
        case MM_MIM_LONGDATA:
            MIDI->HandleLongData(message);
            break;
        }
        return true;
    }

    QList<quint32> received;
};
