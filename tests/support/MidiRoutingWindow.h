// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the main window in tests: its event() is the window procedure that hands the
// device layer's notifications to MIDI, and it records which notifications came.
#pragma once

#include "devices/MidiNotifyEvent.h"
#include "midi/NotificationRouting.h"

#include <QList>
#include <QWidget>

class MidiRoutingWindow : public QWidget {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == MidiNotifyEvent::eventType())
            received.append(static_cast<MidiNotifyEvent*>(e)->message());
        return routeMidiNotification(e, {}) || QWidget::event(e);
    }

    QList<quint32> received;
};
