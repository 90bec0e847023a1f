// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI device layer: device lists, input with queued buffers and notifications, output.
#pragma once

#include "devices/DeliveryLosses.h"
#include "devices/MidiRecords.h"
#include "devices/ThruRule.h"

#include <QString>

class QObject;
class UiBeat;

// Devices are addressed by their position in one list per direction, never holding a port of this
// program. inGetNumDevs and outGetNumDevs list afresh, and the names are read from that listing;
// inOpen and outOpen each list once. Input notifications reach `callback` on the UI thread as MidiNotifyEvent, in the
// order produced and never before inOpen has returned. MM_MIM_DATA carries the message as
// status | data1 << 8 | data2 << 16 with the number of bytes it arrived with (1 to 3) in bits 24-30
// and, in bit 31 (mm::FilterDroppedFlag), whether the rule given to inConnectThru dropped it.
// InputLostMessage tells that the input was lost for good; the handle must still be closed.
// SysexCutMessage follows the MM_MIM_LONGDATA that handed back the last bytes kept of a
// system-exclusive message that lost a piece.
// MM_MIM_DATA and MM_MIM_LONGDATA carry the arrival time the driver thread took (arrivalUs()).
class MidiDevices {
public:
    virtual ~MidiDevices() = default;

    virtual quint32 inGetNumDevs() = 0;
    // At most 32 characters; a device whose name cannot be read answers a text of ours.
    virtual QString inGetDevName(quint32 deviceId) = 0;
    // The name as the API gives it, uncut; empty when it cannot be read.
    virtual QString inGetDevFullName(quint32 deviceId) = 0;
    virtual quint32 outGetNumDevs() = 0;
    virtual QString outGetDevName(quint32 deviceId) = 0;
    virtual QString outGetDevFullName(quint32 deviceId) = 0;

    // MMSYSERR_NOERROR: open, `*handle` set. Anything else: refused, `*handle` is none.
    virtual mm::MMRESULT inOpen(mm::HMIDIIN* handle, quint32 deviceId, QObject* callback) = 0;
    virtual mm::MMRESULT inPrepareHeader(mm::HMIDIIN handle, mm::MIDIHDR* header, quint32 size) = 0;
    virtual mm::MMRESULT inUnprepareHeader(mm::HMIDIIN handle, mm::MIDIHDR* header, quint32 size) = 0;
    virtual mm::MMRESULT inAddBuffer(mm::HMIDIIN handle, mm::MIDIHDR* header, quint32 size) = 0;
    virtual mm::MMRESULT inStart(mm::HMIDIIN handle) = 0;
    // Stops input and hands every queued buffer back with 0 bytes recorded.
    virtual mm::MMRESULT inReset(mm::HMIDIIN handle) = 0;
    virtual mm::MMRESULT inStop(mm::HMIDIIN handle) = 0;
    virtual mm::MMRESULT inClose(mm::HMIDIIN handle) = 0;
    // The open input's clock now, on the scale of its notifications' arrival times; 0 when the
    // handle is not open.
    virtual quint64 inClockUs(mm::HMIDIIN handle) = 0;

    // Ours: from the next message on, the input's driver thread judges each short message by
    // `rule` as it arrives, and echoes a passing one to `output` at once while the rule's word says
    // thru (none: no echo). `rule` lives until the input is closed or connected again. Closing
    // the output first is allowed: the input stops echoing to it.
    virtual mm::MMRESULT inConnectThru(mm::HMIDIIN input, mm::HMIDIOUT output, const ThruRule* rule) = 0;

    virtual mm::MMRESULT outOpen(mm::HMIDIOUT* handle, quint32 deviceId, mm::HANDLE event) = 0;
    // Sends the first `length` bytes (1 to 3) of `packed` (status | data1 << 8 | data2 << 16)
    // exactly as given; what goes on the wire is the caller's decision.
    virtual mm::MMRESULT outShortMsg(mm::HMIDIOUT handle, quint32 packed, int length) = 0;
    virtual mm::MMRESULT outClose(mm::HMIDIOUT handle) = 0;

    // Ours: the beats on which the UI thread takes the input while it flows, at most about 30 a
    // second; what shows the input follows them.
    virtual const UiBeat& beat() const = 0;

    // Every loss count of this layer since it was made, read together.
    virtual DeliveryLosses losses() = 0;

    // The output device's event object.
    virtual mm::HANDLE createEvent() = 0;
    virtual bool closeHandle(mm::HANDLE event) = 0;
};
