// SPDX-License-Identifier: GPL-3.0-or-later
// One input notification of the MIDI device layer as it reaches the callback object.
#pragma once

#include <QEvent>

class MidiNotifyEvent : public QEvent {
public:
    MidiNotifyEvent(quint32 message, quintptr wParam, quintptr lParam, quint64 arrivalUs = 0)
        : QEvent(eventType()), m_message(message), m_wParam(wParam), m_lParam(lParam), m_arrivalUs(arrivalUs)
    {
    }

    static QEvent::Type eventType();

    // MM_MIM_OPEN, MM_MIM_CLOSE, MM_MIM_DATA or MM_MIM_LONGDATA.
    quint32 message() const { return m_message; }
    // The input device handle.
    quintptr wParam() const { return m_wParam; }
    // MM_MIM_DATA: status | data1 << 8 | data2 << 16; MM_MIM_LONGDATA: the header's address.
    quintptr lParam() const { return m_lParam; }
    // MM_MIM_DATA and MM_MIM_LONGDATA: when the message (or the buffer's bytes) arrived, in
    // microseconds on the input's clock, as the driver thread took it.
    quint64 arrivalUs() const { return m_arrivalUs; }

private:
    quint32 m_message;
    quintptr m_wParam;
    quintptr m_lParam;
    quint64 m_arrivalUs;
};
