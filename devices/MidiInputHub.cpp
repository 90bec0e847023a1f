// SPDX-License-Identifier: GPL-3.0-or-later
// The input side shared by every MIDI driver: open inputs, their queued buffers, and the
// realtime-safe hand-off of what a driver thread receives over to the UI thread.
#include "devices/MidiInputHub.h"

#include "devices/InputRingSink.h"
#include "devices/MidiNotifyEvent.h"
#include "wake/UiWake.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <chrono>

using namespace mm;

namespace {
// Time for notifications per turn before the event loop gets its turn again: long enough that
// the repaint each turn brings is a small share of a backlog, short enough that the window
// answers at once.
constexpr std::chrono::milliseconds DrainSlice{10};
// Notifications between two looks at the clock.
constexpr int ClockStride = 64;

// Adds what one input's rings lost to `losses`.
void addLosses(DeliveryLosses& losses, const InputRingSink& sink)
{
    losses.input += sink.lostCount();
    losses.sysexDamaged += sink.damagedSysexCount();
    losses.output += sink.echoesLost();
    losses.outputServerStopped += sink.echoesServerStopped();
}
}

MidiInputHub::MidiInputHub(size_t recordCapacity, size_t sysexCapacity)
    : m_recordCapacity(recordCapacity), m_sysexCapacity(sysexCapacity)
{
}

MidiInputHub::~MidiInputHub() = default;

HMIDIIN MidiInputHub::open(QObject* callback)
{
    // Made on first use: the watcher needs the UI thread's event loop, which exists by then.
    if (!m_wake)
        m_wake = std::make_unique<UiWake>([this] { drain(); }, &m_beat);
    const auto handle = HMIDIIN(++m_lastHandle);
    Input& input = m_inputs[quintptr(handle)];
    input.target = std::make_shared<const Target>(Target{callback});
    input.sink = std::make_unique<InputRingSink>(*m_wake, m_recordCapacity, m_sysexCapacity);
    notify(input, MM_MIM_OPEN, handle, 0);
    return handle;
}

MMRESULT MidiInputHub::prepareHeader(HMIDIIN handle, MIDIHDR* header, quint32 size)
{
    if (!find(handle))
        return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(MIDIHDR))
        return MMSYSERR_INVALPARAM;
    header->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT MidiInputHub::unprepareHeader(HMIDIIN handle, MIDIHDR* header, quint32 size)
{
    if (!find(handle))
        return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(MIDIHDR))
        return MMSYSERR_INVALPARAM;
    if (m_queuedHeaders.contains(header))
        return MIDIERR_STILLPLAYING;
    header->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT MidiInputHub::addBuffer(HMIDIIN handle, MIDIHDR* header, quint32 size)
{
    Input* input = find(handle);
    if (!input)
        return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(MIDIHDR) || !header->lpData || header->dwBufferLength == 0)
        return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & MHDR_PREPARED))
        return MIDIERR_UNPREPARED;
    if (m_queuedHeaders.contains(header))
        return MIDIERR_STILLPLAYING;
    header->dwBytesRecorded = 0;
    header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
    input->buffers.push_back(header);
    m_queuedHeaders.insert(header);
    // System-exclusive bytes that waited for a buffer move on.
    if (input->sysexLeft > 0)
        scheduleDrain();
    return MMSYSERR_NOERROR;
}

MMRESULT MidiInputHub::start(HMIDIIN handle)
{
    Input* input = find(handle);
    if (!input)
        return MMSYSERR_INVALHANDLE;
    input->started = true;
    input->sink->setStarted(true);
    return MMSYSERR_NOERROR;
}

MMRESULT MidiInputHub::stop(HMIDIIN handle)
{
    Input* input = find(handle);
    if (!input)
        return MMSYSERR_INVALHANDLE;
    input->started = false;
    input->sink->setStarted(false);
    discardReceived(*input);
    return MMSYSERR_NOERROR;
}

MMRESULT MidiInputHub::reset(HMIDIIN handle)
{
    const MMRESULT stopped = stop(handle);
    if (stopped != MMSYSERR_NOERROR)
        return stopped;
    Input* input = find(handle);
    while (!input->buffers.empty()) {
        input->buffers.front()->dwBytesRecorded = 0;
        handBack(handle, *input);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT MidiInputHub::close(HMIDIIN handle)
{
    Input* input = find(handle);
    if (!input)
        return MMSYSERR_INVALHANDLE;
    if (!input->buffers.empty())
        return MIDIERR_STILLPLAYING;
    notify(*input, MM_MIM_CLOSE, handle, 0);
    addLosses(m_closedInputLosses, *input->sink);
    m_inputs.erase(quintptr(handle));
    return MMSYSERR_NOERROR;
}

MidiInputSink& MidiInputHub::sink(HMIDIIN handle)
{
    return *find(handle)->sink;
}

MMRESULT MidiInputHub::setThru(HMIDIIN handle, const ThruRule* rule, MidiOutputPort* output)
{
    Input* input = find(handle);
    if (!input)
        return MMSYSERR_INVALHANDLE;
    input->thruRule = rule;
    input->thruOutput = output;
    input->sink->setThru(rule, output);
    return MMSYSERR_NOERROR;
}

void MidiInputHub::forgetThruOutput(const MidiOutputPort* output)
{
    for (auto& [handle, input] : m_inputs) {
        if (input.thruOutput == output)
            setThru(HMIDIIN(handle), input.thruRule, nullptr);
    }
}

bool MidiInputHub::isOpen(HMIDIIN handle) const
{
    return find(handle) != nullptr;
}

int MidiInputHub::queuedBufferCount(HMIDIIN handle) const
{
    const Input* input = find(handle);
    return input ? int(input->buffers.size()) : 0;
}

DeliveryLosses MidiInputHub::losses() const
{
    DeliveryLosses losses = m_closedInputLosses;
    for (const auto& [handle, input] : m_inputs)
        addLosses(losses, *input.sink);
    return losses;
}

MidiInputHub::Input* MidiInputHub::find(HMIDIIN handle)
{
    const auto it = m_inputs.find(quintptr(handle));
    return it == m_inputs.end() ? nullptr : &it->second;
}

const MidiInputHub::Input* MidiInputHub::find(HMIDIIN handle) const
{
    const auto it = m_inputs.find(quintptr(handle));
    return it == m_inputs.end() ? nullptr : &it->second;
}

void MidiInputHub::handBack(HMIDIIN handle, Input& input)
{
    MIDIHDR* header = input.buffers.front();
    input.buffers.pop_front();
    m_queuedHeaders.erase(header);
    header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
    notify(input, MM_MIM_LONGDATA, handle, reinterpret_cast<quintptr>(header), input.sysexArrivalUs);
}

void MidiInputHub::discardReceived(Input& input)
{
    // Record by record: bytes whose record is still being written stay with it.
    input.sink->rings.skipSysex(input.sysexLeft);
    input.sysexLeft = 0;
    quint32 record = 0;
    quint64 arrivalUs = 0;
    while (input.sink->rings.popRecord(record, arrivalUs)) {
        if (!InputRings::isShort(record))
            input.sink->rings.skipSysex(InputRings::sysexCount(record));
    }
}

void MidiInputHub::notify(const Input& input, quint32 message, HMIDIIN handle, quintptr lParam, quint64 arrivalUs)
{
    m_waiting.push_back({input.target, message, quintptr(handle), lParam, arrivalUs});
    scheduleDrain();
}

bool MidiInputHub::takeNext()
{
    quint64 arrivalUs = 0;
    for (auto& [key, input] : m_inputs) {
        const auto handle = HMIDIIN(key);
        if (!input.started) {
            discardReceived(input);
        } else if (input.sysexLeft > 0) {
            if (input.buffers.empty())
                continue; // waits for a buffer; later input waits behind it
            spreadSysex(handle, input);
            return true;
        } else if (quint32 record = 0; input.sink->rings.popRecord(record, arrivalUs)) {
            if (InputRings::isShort(record))
                return dispatchShort(handle, input, record, arrivalUs);
            // Behind the handed-back buffers that hold the bytes before the cut.
            if (InputRings::isSysexCut(record)) {
                notify(input, SysexCutMessage, handle, 0, arrivalUs);
                return true;
            }
            input.sysexLeft = InputRings::sysexCount(record);
            input.sysexArrivalUs = arrivalUs;
            spreadSysex(handle, input);
            return true;
        }
        // Whatever came before the loss has gone out first.
        if (input.sink->isLost() && !input.lostSent && input.sysexLeft == 0 && input.sink->rings.empty()) {
            input.lostSent = true;
            notify(input, InputLostMessage, handle,
                   input.sink->why() == InputLoss::PortGone ? InputLostPortGone : InputLostServerStopped);
            return true;
        }
    }
    return false;
}

bool MidiInputHub::dispatchShort(HMIDIIN handle, Input& input, quint32 record, quint64 arrivalUs)
{
    // A handler may open a modal loop: a drain must be waiting so that it goes on with the rest.
    scheduleDrain();
    if (QObject* callback = input.target->callback.data()) {
        MidiNotifyEvent event(MM_MIM_DATA, quintptr(handle), record, arrivalUs);
        QCoreApplication::sendEvent(callback, &event);
    }
    return true;
}

void MidiInputHub::spreadSysex(HMIDIIN handle, Input& input)
{
    while (input.sysexLeft > 0 && !input.buffers.empty()) {
        MIDIHDR* header = input.buffers.front();
        const size_t count = std::min<size_t>(header->dwBufferLength - header->dwBytesRecorded, input.sysexLeft);
        input.sink->rings.readSysex(header->lpData + header->dwBytesRecorded, count);
        header->dwBytesRecorded += quint32(count);
        input.sysexLeft -= count;
        if (header->dwBytesRecorded == header->dwBufferLength || input.sysexLeft == 0)
            handBack(handle, input);
    }
}

void MidiInputHub::scheduleDrain()
{
    m_wake->raiseNow();
}

void MidiInputHub::drain()
{
    const QDeadlineTimer slice(DrainSlice);
    for (int n = 1;; ++n) {
        // The event loop has its turn, then the raised wake drains on.
        if (n % ClockStride == 0 && slice.hasExpired()) {
            scheduleDrain();
            return;
        }
        if (m_waiting.empty()) {
            if (takeNext())
                continue;
            // Nothing can move: the wake is lowered, then the rings get one more look for what
            // came while it was still raised.
            m_wake->lower();
            if (!takeNext())
                return;
            continue;
        }
        const Notification item = std::move(m_waiting.front());
        m_waiting.pop_front();
        // A buffer queued again since it was handed back belongs to the driver once more.
        if (item.message == MM_MIM_LONGDATA && m_queuedHeaders.contains(reinterpret_cast<const MIDIHDR*>(item.lParam)))
            continue;
        // A handler may open a modal loop: the raised wake drains on in it.
        scheduleDrain();
        dispatch(item);
    }
}

void MidiInputHub::dispatch(const Notification& notification)
{
    if (QObject* callback = notification.target->callback.data()) {
        MidiNotifyEvent event(notification.message, notification.wParam, notification.lParam, notification.arrivalUs);
        QCoreApplication::sendEvent(callback, &event);
    }
}
