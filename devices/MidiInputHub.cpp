// The input side shared by every MIDI driver: open inputs, their queued buffers, and the
// notification queue that carries what a driver thread receives over to the UI thread.
#include "devices/MidiInputHub.h"

#include "devices/MidiNotifyEvent.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <cstring>

using namespace mm;

namespace {
// Notifications dispatched per wake before the event loop gets its turn again.
constexpr int DrainBatch = 512;

QEvent::Type wakeType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// The bytes as they arrived, and how many there were in the top byte.
quint32 packShort(const unsigned char* bytes, size_t size)
{
    const size_t length = std::min<size_t>(size, 3);
    quint32 packed = quint32(length) << 24;
    for (size_t i = 0; i < length; ++i)
        packed |= quint32(bytes[i]) << (8 * i);
    return packed;
}
}

class MidiInputHub::Pump : public QObject {
public:
    explicit Pump(MidiInputHub& hub) : m_hub(hub) {}

    bool event(QEvent* e) override
    {
        if (e->type() != wakeType())
            return QObject::event(e);
        m_hub.drain();
        return true;
    }

private:
    MidiInputHub& m_hub;
};

MidiInputHub::MidiInputHub() : m_pump(std::make_unique<Pump>(*this)) {}

MidiInputHub::~MidiInputHub() = default;

HMIDIIN MidiInputHub::open(QObject* callback)
{
    std::lock_guard lock(m_mutex);
    const auto handle = HMIDIIN(++m_lastHandle);
    Input& input = m_inputs[quintptr(handle)];
    input.target = std::make_shared<const Target>(Target{callback});
    input.sink = std::make_unique<Sink>(*this, handle);
    notify(input, MM_MIM_OPEN, handle, 0);
    return handle;
}

MMRESULT MidiInputHub::prepareHeader(HMIDIIN handle, MIDIHDR* header, quint32 size)
{
    std::lock_guard lock(m_mutex);
    if (!find(handle))
        return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(MIDIHDR))
        return MMSYSERR_INVALPARAM;
    header->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT MidiInputHub::unprepareHeader(HMIDIIN handle, MIDIHDR* header, quint32 size)
{
    std::lock_guard lock(m_mutex);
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
    std::lock_guard lock(m_mutex);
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
    flushPending(handle, *input);
    return MMSYSERR_NOERROR;
}

MMRESULT MidiInputHub::start(HMIDIIN handle)
{
    std::lock_guard lock(m_mutex);
    Input* input = find(handle);
    if (!input)
        return MMSYSERR_INVALHANDLE;
    input->started = true;
    return MMSYSERR_NOERROR;
}

MMRESULT MidiInputHub::stop(HMIDIIN handle)
{
    std::lock_guard lock(m_mutex);
    Input* input = find(handle);
    if (!input)
        return MMSYSERR_INVALHANDLE;
    input->started = false;
    input->pending.clear();
    return MMSYSERR_NOERROR;
}

MMRESULT MidiInputHub::reset(HMIDIIN handle)
{
    std::lock_guard lock(m_mutex);
    Input* input = find(handle);
    if (!input)
        return MMSYSERR_INVALHANDLE;
    input->started = false;
    input->pending.clear();
    while (!input->buffers.empty()) {
        input->buffers.front()->dwBytesRecorded = 0;
        handBack(handle, *input);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT MidiInputHub::close(HMIDIIN handle)
{
    std::lock_guard lock(m_mutex);
    Input* input = find(handle);
    if (!input)
        return MMSYSERR_INVALHANDLE;
    if (!input->buffers.empty())
        return MIDIERR_STILLPLAYING;
    notify(*input, MM_MIM_CLOSE, handle, 0);
    m_inputs.erase(quintptr(handle));
    return MMSYSERR_NOERROR;
}

void MidiInputHub::receive(HMIDIIN handle, const unsigned char* bytes, size_t size)
{
    if (size == 0)
        return;
    std::lock_guard lock(m_mutex);
    Input* input = find(handle);
    if (!input || !input->started)
        return;
    PendingInput next;
    if (bytes[0] == 0xF0)
        next.sysex.assign(bytes, bytes + size);
    else
        next.packed = packShort(bytes, size);
    input->pending.push_back(std::move(next));
    flushPending(handle, *input);
}

MidiInputSink& MidiInputHub::sink(HMIDIIN handle)
{
    std::lock_guard lock(m_mutex);
    return *find(handle)->sink;
}

bool MidiInputHub::isOpen(HMIDIIN handle) const
{
    std::lock_guard lock(m_mutex);
    return find(handle) != nullptr;
}

int MidiInputHub::queuedBufferCount(HMIDIIN handle) const
{
    std::lock_guard lock(m_mutex);
    const Input* input = find(handle);
    return input ? int(input->buffers.size()) : 0;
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

void MidiInputHub::flushPending(HMIDIIN handle, Input& input)
{
    while (!input.pending.empty()) {
        PendingInput& next = input.pending.front();
        if (next.sysex.empty()) {
            notify(input, MM_MIM_DATA, handle, next.packed);
            input.pending.pop_front();
            continue;
        }
        while (next.offset < next.sysex.size() && !input.buffers.empty()) {
            MIDIHDR* header = input.buffers.front();
            const size_t room = header->dwBufferLength - header->dwBytesRecorded;
            const size_t count = std::min(room, next.sysex.size() - next.offset);
            std::memcpy(header->lpData + header->dwBytesRecorded, next.sysex.data() + next.offset, count);
            header->dwBytesRecorded += quint32(count);
            next.offset += count;
            if (header->dwBytesRecorded == header->dwBufferLength || next.offset == next.sysex.size())
                handBack(handle, input);
        }
        if (next.offset < next.sysex.size())
            return; // the rest waits for the next queued buffer
        input.pending.pop_front();
    }
}

void MidiInputHub::handBack(HMIDIIN handle, Input& input)
{
    MIDIHDR* header = input.buffers.front();
    input.buffers.pop_front();
    m_queuedHeaders.erase(header);
    header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
    notify(input, MM_MIM_LONGDATA, handle, reinterpret_cast<quintptr>(header));
}

void MidiInputHub::notify(const Input& input, quint32 message, HMIDIIN handle, quintptr lParam)
{
    m_incoming.push_back({input.target, message, quintptr(handle), lParam});
    if (!m_wakePosted)
        postWake();
}

void MidiInputHub::postWake()
{
    m_wakePosted = true;
    QCoreApplication::postEvent(m_pump.get(), new QEvent(wakeType()));
}

void MidiInputHub::drain()
{
    {
        std::lock_guard lock(m_mutex);
        m_wakePosted = false;
    }
    for (int n = 0; n < DrainBatch; ++n) {
        Notification item;
        {
            std::lock_guard lock(m_mutex);
            if (m_nextTaken == m_taken.size()) {
                m_taken.clear();
                m_nextTaken = 0;
                m_taken.swap(m_incoming);
                if (m_taken.empty())
                    return;
            }
            item = std::move(m_taken[m_nextTaken++]);
            // A handler may open a modal loop: a wake must be waiting so that it goes on
            // with the rest of the queue.
            if (!m_wakePosted && (m_nextTaken < m_taken.size() || !m_incoming.empty()))
                postWake();
            // A buffer queued again since it was handed back belongs to the driver once more.
            if (item.message == MM_MIM_LONGDATA
                && m_queuedHeaders.contains(reinterpret_cast<const MIDIHDR*>(item.lParam)))
                continue;
        }
        if (QObject* callback = item.target->callback.data()) {
            MidiNotifyEvent event(item.message, item.wParam, item.lParam);
            QCoreApplication::sendEvent(callback, &event);
        }
    }
}
