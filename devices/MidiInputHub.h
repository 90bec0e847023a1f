// SPDX-License-Identifier: GPL-3.0-or-later
// The input side shared by every MIDI driver: open inputs, their queued buffers, and the
// realtime-safe hand-off of what a driver thread receives over to the UI thread.
#pragma once

#include "devices/DeliveryLosses.h"
#include "devices/InputRings.h"
#include "devices/MidiBackend.h"
#include "devices/MidiRecords.h"
#include "wake/UiBeat.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <unordered_set>

class InputRingSink;
class UiWake;
struct ThruRule;

// A driver thread hands each event's bytes to sink(handle), an InputRingSink: that is all that
// runs there. Everything here runs on the UI thread: it drains the rings in order when the wake
// is raised and turns them into notifications: MM_MIM_DATA, MM_MIM_LONGDATA over the queued
// buffers, SysexCutMessage, MM_MIM_OPEN, MM_MIM_CLOSE and InputLostMessage.
class MidiInputHub {
public:
    // Each open input gets rings of these sizes (records, system-exclusive bytes).
    explicit MidiInputHub(size_t recordCapacity = InputRings::RecordCapacity,
                          size_t sysexCapacity = InputRings::SysexCapacity);
    ~MidiInputHub();
    MidiInputHub(const MidiInputHub&) = delete;
    MidiInputHub& operator=(const MidiInputHub&) = delete;

    // UI thread. Queues MM_MIM_OPEN; input flows once started.
    mm::HMIDIIN open(QObject* callback);
    mm::MMRESULT prepareHeader(mm::HMIDIIN handle, mm::MIDIHDR* header, quint32 size);
    mm::MMRESULT unprepareHeader(mm::HMIDIIN handle, mm::MIDIHDR* header, quint32 size);
    mm::MMRESULT addBuffer(mm::HMIDIIN handle, mm::MIDIHDR* header, quint32 size);
    mm::MMRESULT start(mm::HMIDIIN handle);
    mm::MMRESULT stop(mm::HMIDIIN handle);
    mm::MMRESULT reset(mm::HMIDIIN handle);
    // Refused while buffers are queued; queues MM_MIM_CLOSE and frees the sink, so whatever
    // fed it must be closed before.
    mm::MMRESULT close(mm::HMIDIIN handle);

    // Where the API's thread delivers for the open input `handle`; valid until close().
    MidiInputSink& sink(mm::HMIDIIN handle);
    // The filter's verdict and thru for `handle` from the next message on (see
    // InputRingSink::setThru()); returns once the old output is no longer used.
    mm::MMRESULT setThru(mm::HMIDIIN handle, const ThruRule* rule, MidiOutputPort* output);
    // Every open input that echoes to `output` stops doing so before this returns.
    void forgetThruOutput(const MidiOutputPort* output);

    // The beats on which the UI thread takes what came while input flows.
    const UiBeat& beat() const { return m_beat; }

    bool isOpen(mm::HMIDIIN handle) const;
    int queuedBufferCount(mm::HMIDIIN handle) const;
    // What found the rings full, over every input this hub had: short messages (input) and
    // system-exclusive messages that lost a piece (sysexDamaged); and echoes the thru output
    // could not take (output, outputServerStopped).
    DeliveryLosses losses() const;

private:
    struct Target {
        QPointer<QObject> callback;
    };
    // A notification made on the UI thread, waiting for its turn.
    struct Notification {
        std::shared_ptr<const Target> target;
        quint32 message = 0;
        quintptr wParam = 0;
        quintptr lParam = 0;
        quint64 arrivalUs = 0;
    };
    struct Input {
        std::shared_ptr<const Target> target;
        std::unique_ptr<InputRingSink> sink;
        std::deque<mm::MIDIHDR*> buffers;
        size_t sysexLeft = 0; // bytes of the run being spread that still wait in the rings
        quint64 sysexArrivalUs = 0; // when that run arrived
        bool started = false;
        bool lostSent = false;
        const ThruRule* thruRule = nullptr;
        MidiOutputPort* thruOutput = nullptr;
    };
    Input* find(mm::HMIDIIN handle);
    const Input* find(mm::HMIDIIN handle) const;
    void handBack(mm::HMIDIIN handle, Input& input);
    void discardReceived(Input& input);
    void notify(const Input& input, quint32 message, mm::HMIDIIN handle, quintptr lParam, quint64 arrivalUs = 0);
    // Takes the next record of some input: dispatches a short message, or turns system-exclusive
    // bytes into handed-back buffers; false when no input has anything that can move.
    bool takeNext();
    bool dispatchShort(mm::HMIDIIN handle, Input& input, quint32 record, quint64 arrivalUs);
    void spreadSysex(mm::HMIDIIN handle, Input& input);
    void scheduleDrain();
    void drain();
    void dispatch(const Notification& notification);

    // The one way into drain(), for the driver threads and for this thread alike. Declared
    // before the inputs: their sinks wake through it until they go.
    UiBeat m_beat;
    std::unique_ptr<UiWake> m_wake;
    std::map<quintptr, Input> m_inputs;
    std::unordered_set<const mm::MIDIHDR*> m_queuedHeaders;
    quintptr m_lastHandle = 0;
    std::deque<Notification> m_waiting;
    DeliveryLosses m_closedInputLosses;
    size_t m_recordCapacity;
    size_t m_sysexCapacity;
};
