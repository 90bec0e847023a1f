// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the device layer splits events into messages, packs short ones and spreads system
// exclusive over queued buffers without losing, reordering or overrunning anything, whatever the
// buffer traffic.
#include "devices/MidiInputHub.h"
#include "devices/MidiNotifyEvent.h"
#include "devices/MidiStreamParser.h"
#include "devices/PackedMessage.h"

#include <QCoreApplication>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

using namespace mm;

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// What the receiver sees: one item per short message (packed with its byte count above its
// bytes, so it never meets a sysex tag) and one per system-exclusive byte.
using Token = quint32;
constexpr Token SysexByteTag = 0x100;

constexpr int HeaderCount = 8;
constexpr size_t MaxBufferLength = 300;

enum class HeaderState { Free, Queued, HandedBack };

// Input received between two resets or stops: what was accepted, all of which or a prefix of
// which (when it was cut short) must come out.
struct Segment {
    std::vector<Token> tokens;
    bool cutShort = false;

    // What a parser hands over, as the receiver will see it.
    void shortMessage(const unsigned char* bytes, size_t length)
    {
        tokens.push_back(packShortMessage(bytes, length));
    }
    void sysexBytes(const unsigned char* bytes, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            tokens.push_back(SysexByteTag | bytes[i]);
    }
};

// Delivery comes through the wake descriptor as well as posted events.
void Deliver()
{
    QCoreApplication::processEvents();
}

class Receiver : public QObject {
public:
    Receiver(std::array<MIDIHDR, HeaderCount>& headers, std::array<HeaderState, HeaderCount>& states)
        : m_headers(headers), m_states(states)
    {
    }

    bool event(QEvent* e) override
    {
        if (e->type() != MidiNotifyEvent::eventType())
            return QObject::event(e);
        const auto* notification = static_cast<MidiNotifyEvent*>(e);
        if (notification->message() == MM_MIM_DATA) {
            // A short message carries its byte count (1 to 3) above its bytes.
            const size_t length = packedLength(notification->lParam());
            Require(length >= 1 && length <= 3);
            delivered.push_back(Token(notification->lParam()));
        } else if (notification->message() == MM_MIM_LONGDATA) {
            takeBuffer(reinterpret_cast<MIDIHDR*>(notification->lParam()));
        }
        return true;
    }

    std::vector<Token> delivered;

private:
    void takeBuffer(MIDIHDR* header)
    {
        const auto index = header - m_headers.data();
        Require(index >= 0 && index < HeaderCount);
        // Handed back either before this delivery or, for system exclusive spread on the UI
        // thread, within it.
        Require(m_states[index] == HeaderState::HandedBack || m_states[index] == HeaderState::Queued);
        Require(header->dwBytesRecorded <= header->dwBufferLength);
        Require((header->dwFlags & MHDR_DONE) && !(header->dwFlags & MHDR_INQUEUE));
        for (quint32 i = 0; i < header->dwBytesRecorded; ++i)
            delivered.push_back(SysexByteTag | quint8(header->lpData[i]));
        m_states[index] = HeaderState::Free;
    }

    std::array<MIDIHDR, HeaderCount>& m_headers;
    std::array<HeaderState, HeaderCount>& m_states;
};

// Whether `delivered` is, segment after segment, the whole of each segment or, for one cut
// short, a prefix of it. Several segments may start alike, so every way of reading is followed.
bool DeliveredInOrder(const std::vector<Segment>& segments, const std::vector<Token>& delivered)
{
    const int count = int(segments.size());
    // (segment, tokens of it matched); segment -1 stands before the first.
    std::set<std::pair<int, size_t>> states{{-1, 0}};
    auto mayLeave = [&](int segment, size_t matched) {
        return segment < 0 || segments[segment].cutShort || matched == segments[segment].tokens.size();
    };
    for (const Token token : delivered) {
        std::set<std::pair<int, size_t>> next;
        for (const auto& [segment, matched] : states) {
            if (segment >= 0 && matched < segments[segment].tokens.size() && segments[segment].tokens[matched] == token)
                next.insert({segment, matched + 1});
            if (!mayLeave(segment, matched))
                continue;
            for (int later = segment + 1; later < count; ++later) {
                if (!segments[later].tokens.empty() && segments[later].tokens[0] == token)
                    next.insert({later, 1});
                if (!segments[later].cutShort)
                    break;
            }
        }
        if (next.empty())
            return false;
        states = std::move(next);
    }
    for (const auto& [segment, matched] : states) {
        bool restMayBeMissing = mayLeave(segment, matched);
        for (int later = segment + 1; later < count && restMayBeMissing; ++later)
            restMayBeMissing = segments[later].cutShort || segments[later].tokens.empty();
        if (restMayBeMissing)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // Each area is exactly as long as its buffer, so an overrun meets the address sanitizer.
    std::array<std::vector<char>, HeaderCount> areas;
    std::array<MIDIHDR, HeaderCount> headers{};
    std::array<HeaderState, HeaderCount> states{};
    states.fill(HeaderState::Free);
    Receiver receiver(headers, states);
    std::vector<Segment> segments(1);
    bool started = true;

    // Rings larger than any input, so that nothing is lost for want of room.
    MidiInputHub hub(8192, 8192);
    const HMIDIIN handle = hub.open(&receiver);
    // The stream as the hub's own parser reads it, for the expected messages.
    MidiStreamParser reference;
    auto addBuffer = [&](int index, size_t length) {
        areas[index].assign(length, 0);
        headers[index] = MIDIHDR{};
        headers[index].lpData = areas[index].data();
        headers[index].dwBufferLength = quint32(length);
        Require(hub.prepareHeader(handle, &headers[index], sizeof(MIDIHDR)) == MMSYSERR_NOERROR);
        Require(hub.addBuffer(handle, &headers[index], sizeof(MIDIHDR)) == MMSYSERR_NOERROR);
        states[index] = HeaderState::Queued;
    };
    auto markHandedBack = [&] {
        for (int i = 0; i < HeaderCount; ++i) {
            if (states[i] == HeaderState::Queued && (headers[i].dwFlags & MHDR_DONE))
                states[i] = HeaderState::HandedBack;
        }
    };
    auto cutShort = [&] {
        segments.back().cutShort = true;
        segments.emplace_back();
    };
    hub.start(handle);

    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 6)) {
        case 0:
        case 1: {
            const auto event = input.ConsumeBytes<unsigned char>(input.ConsumeIntegralInRange<size_t>(0, 700));
            hub.sink(handle).receive(event.data(), event.size(), 0);
            // A stopped input takes nothing, not even into its parser.
            if (started)
                reference.parse(event.data(), event.size(), segments.back());
            break;
        }
        case 2: {
            const int index = input.ConsumeIntegralInRange(0, HeaderCount - 1);
            if (states[index] == HeaderState::Free)
                addBuffer(index, input.ConsumeIntegralInRange<size_t>(1, MaxBufferLength));
            break;
        }
        case 3:
            Deliver();
            break;
        case 4:
            hub.reset(handle);
            started = false;
            cutShort();
            break;
        case 5:
            hub.stop(handle);
            started = false;
            cutShort();
            break;
        case 6:
            hub.start(handle);
            started = true;
            break;
        }
        markHandedBack();
    }

    // With buffers offered again and again, whatever still waits must come out.
    for (bool settled = false; !settled;) {
        const size_t before = receiver.delivered.size();
        for (int i = 0; i < HeaderCount; ++i) {
            if (states[i] == HeaderState::Free)
                addBuffer(i, MaxBufferLength);
        }
        markHandedBack();
        Deliver();
        markHandedBack();
        settled = receiver.delivered.size() == before
            && std::all_of(states.begin(), states.end(), [](HeaderState state) { return state == HeaderState::Queued; });
    }
    Require(DeliveredInOrder(segments, receiver.delivered));
    Require(hub.losses().input == 0);

    hub.reset(handle);
    markHandedBack();
    Deliver();
    Require(hub.close(handle) == MMSYSERR_NOERROR);
    Deliver();
    return 0;
}
