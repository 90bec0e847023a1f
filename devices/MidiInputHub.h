// The input side shared by every MIDI driver: open inputs, their queued buffers, and the
// notification queue that carries what a driver thread receives over to the UI thread.
#pragma once

#include "devices/MidiBackend.h"
#include "devices/MidiRecords.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class MidiInputHub {
public:
    MidiInputHub();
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
    // Refused while buffers are queued; queues MM_MIM_CLOSE.
    mm::MMRESULT close(mm::HMIDIIN handle);

    // Any thread: one whole message as the driver received it. A message that starts with
    // 0xF0 is system exclusive and is spread over the queued buffers; any other is short.
    void receive(mm::HMIDIIN handle, const unsigned char* bytes, size_t size);

    // Where the API's input thread delivers for the open input `handle`; valid until close().
    MidiInputSink& sink(mm::HMIDIIN handle);

    bool isOpen(mm::HMIDIIN handle) const;
    int queuedBufferCount(mm::HMIDIIN handle) const;

private:
    struct Target {
        QPointer<QObject> callback;
    };
    struct Notification {
        std::shared_ptr<const Target> target;
        quint32 message = 0;
        quintptr wParam = 0;
        quintptr lParam = 0;
    };
    // What came in while system-exclusive bytes wait for a buffer; later input queues behind.
    struct PendingInput {
        std::vector<unsigned char> sysex;
        size_t offset = 0;
        quint32 packed = 0;
    };
    class Sink : public MidiInputSink {
    public:
        Sink(MidiInputHub& hub, mm::HMIDIIN handle) : m_hub(hub), m_handle(handle) {}
        void receive(const unsigned char* bytes, size_t size) override { m_hub.receive(m_handle, bytes, size); }
        void lost() override {}

    private:
        MidiInputHub& m_hub;
        mm::HMIDIIN m_handle;
    };
    struct Input {
        std::shared_ptr<const Target> target;
        std::unique_ptr<Sink> sink;
        std::deque<mm::MIDIHDR*> buffers;
        std::deque<PendingInput> pending;
        bool started = false;
    };
    class Pump;

    Input* find(mm::HMIDIIN handle);
    const Input* find(mm::HMIDIIN handle) const;
    void flushPending(mm::HMIDIIN handle, Input& input);
    void handBack(mm::HMIDIIN handle, Input& input);
    void notify(const Input& input, quint32 message, mm::HMIDIIN handle, quintptr lParam);
    void postWake();
    void drain();

    mutable std::mutex m_mutex;
    std::unordered_map<quintptr, Input> m_inputs;
    std::unordered_set<const mm::MIDIHDR*> m_queuedHeaders;
    quintptr m_lastHandle = 0;
    std::vector<Notification> m_incoming;
    bool m_wakePosted = false;
    // Taken from m_incoming by the UI thread; a nested drain goes on where the outer one stood.
    std::vector<Notification> m_taken;
    size_t m_nextTaken = 0;
    std::unique_ptr<QObject> m_pump;
};
