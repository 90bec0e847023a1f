// SPDX-License-Identifier: GPL-3.0-or-later
// The input side shared by every MIDI driver: open inputs, their queued buffers, and the
// realtime-safe hand-off of what a driver thread receives over to the UI thread.
#include "devices/MidiInputHub.h"

#include "devices/MidiNotifyEvent.h"
#include "devices/UiWake.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>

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

QEvent::Type drainType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
}

// The driver thread's side of one input: parse, copy into the rings, wake. Nothing else.
class MidiInputHub::Sink : public MidiInputSink {
public:
    Sink(UiWake& wake, size_t recordCapacity, size_t sysexCapacity)
        : rings(recordCapacity, sysexCapacity), m_wake(wake)
    {
    }

    void receive(const unsigned char* bytes, size_t size) override
    {
        if (size == 0 || !m_started.load(std::memory_order_acquire))
            return;
        m_pushed = false;
        m_parser.parse(bytes, size, *this);
        if (m_pushed)
            m_wake.raise();
    }

    void lost(InputLoss why) override
    {
        m_why = why;
        m_lost.store(true, std::memory_order_release);
        m_wake.raise();
    }

    // What the parser hands over.
    void shortMessage(const unsigned char* bytes, size_t length) { count(rings.pushShort(bytes, length)); }
    void sysexBytes(const unsigned char* bytes, size_t size) { count(rings.pushSysex(bytes, size)); }

    void setStarted(bool started) { m_started.store(started, std::memory_order_release); }
    bool isLost() const { return m_lost.load(std::memory_order_acquire); }
    // Once isLost().
    InputLoss why() const { return m_why; }
    quint64 lostCount() const { return m_lostCount.load(std::memory_order_relaxed); }

    InputRings rings;

private:
    void count(bool stored)
    {
        if (stored)
            m_pushed = true;
        else
            m_lostCount.fetch_add(1, std::memory_order_relaxed);
    }

    UiWake& m_wake;
    MidiStreamParser m_parser;
    bool m_pushed = false;
    std::atomic<bool> m_started{false};
    InputLoss m_why = InputLoss::ServerStopped; // published by m_lost
    std::atomic<bool> m_lost{false};
    std::atomic<quint64> m_lostCount{0};
};

class MidiInputHub::Pump : public QObject {
public:
    explicit Pump(MidiInputHub& hub) : m_hub(hub) {}

    bool event(QEvent* e) override
    {
        if (e->type() != drainType())
            return QObject::event(e);
        m_hub.drain();
        return true;
    }

private:
    MidiInputHub& m_hub;
};

MidiInputHub::MidiInputHub(size_t recordCapacity, size_t sysexCapacity)
    : m_pump(std::make_unique<Pump>(*this)), m_recordCapacity(recordCapacity), m_sysexCapacity(sysexCapacity)
{
}

MidiInputHub::~MidiInputHub() = default;

HMIDIIN MidiInputHub::open(QObject* callback)
{
    // Made on first use: the watcher needs the UI thread's event loop, which exists by then.
    if (!m_wake)
        m_wake = std::make_unique<UiWake>([this] { drain(); });
    const auto handle = HMIDIIN(++m_lastHandle);
    Input& input = m_inputs[quintptr(handle)];
    input.target = std::make_shared<const Target>(Target{callback});
    input.sink = std::make_unique<Sink>(*m_wake, m_recordCapacity, m_sysexCapacity);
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
    Input* input = find(handle);
    if (!input)
        return MMSYSERR_INVALHANDLE;
    input->started = false;
    input->sink->setStarted(false);
    discardReceived(*input);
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
    m_lostByClosedInputs += input->sink->lostCount();
    m_inputs.erase(quintptr(handle));
    return MMSYSERR_NOERROR;
}

MidiInputSink& MidiInputHub::sink(HMIDIIN handle)
{
    return *find(handle)->sink;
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

quint64 MidiInputHub::lostCount() const
{
    quint64 lost = m_lostByClosedInputs;
    for (const auto& [handle, input] : m_inputs)
        lost += input.sink->lostCount();
    return lost;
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
    notify(input, MM_MIM_LONGDATA, handle, reinterpret_cast<quintptr>(header));
}

void MidiInputHub::discardReceived(Input& input)
{
    // Record by record: bytes whose record is still being written stay with it.
    input.sink->rings.skipSysex(input.sysexLeft);
    input.sysexLeft = 0;
    quint32 record = 0;
    while (input.sink->rings.popRecord(record)) {
        if (!InputRings::isShort(record))
            input.sink->rings.skipSysex(InputRings::sysexCount(record));
    }
}

void MidiInputHub::notify(const Input& input, quint32 message, HMIDIIN handle, quintptr lParam)
{
    m_waiting.push_back({input.target, message, quintptr(handle), lParam});
    scheduleDrain();
}

bool MidiInputHub::takeNext()
{
    for (auto& [key, input] : m_inputs) {
        const auto handle = HMIDIIN(key);
        if (!input.started) {
            discardReceived(input);
        } else if (input.sysexLeft > 0) {
            if (input.buffers.empty())
                continue; // waits for a buffer; later input waits behind it
            spreadSysex(handle, input);
            return true;
        } else if (quint32 record = 0; input.sink->rings.popRecord(record)) {
            if (InputRings::isShort(record))
                return dispatchShort(handle, input, record);
            input.sysexLeft = InputRings::sysexCount(record);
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

bool MidiInputHub::dispatchShort(HMIDIIN handle, Input& input, quint32 record)
{
    // A handler may open a modal loop: a drain must be waiting so that it goes on with the rest.
    scheduleDrain();
    if (QObject* callback = input.target->callback.data()) {
        MidiNotifyEvent event(MM_MIM_DATA, quintptr(handle), record);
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
    if (m_drainPosted)
        return;
    m_drainPosted = true;
    QCoreApplication::postEvent(m_pump.get(), new QEvent(drainType()));
}

void MidiInputHub::drain()
{
    m_drainPosted = false;
    const QDeadlineTimer slice(DrainSlice);
    for (int n = 1;; ++n) {
        if (n % ClockStride == 0 && slice.hasExpired())
            break;
        if (m_waiting.empty()) {
            if (!takeNext())
                return;
            continue;
        }
        const Notification item = std::move(m_waiting.front());
        m_waiting.pop_front();
        // A buffer queued again since it was handed back belongs to the driver once more.
        if (item.message == MM_MIM_LONGDATA && m_queuedHeaders.contains(reinterpret_cast<const MIDIHDR*>(item.lParam)))
            continue;
        scheduleDrain();
        dispatch(item);
    }
    scheduleDrain();
}

void MidiInputHub::dispatch(const Notification& notification)
{
    if (QObject* callback = notification.target->callback.data()) {
        MidiNotifyEvent event(notification.message, notification.wParam, notification.lParam);
        QCoreApplication::sendEvent(callback, &event);
    }
}
