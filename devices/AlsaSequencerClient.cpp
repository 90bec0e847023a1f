// SPDX-License-Identifier: GPL-3.0-or-later
// Our one client of the ALSA sequencer: its handle for the UI thread, and the input thread that
// reads every event delivered to it and hands each input's bytes to that input's sink.
#include "devices/AlsaSequencerClient.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {
// Bytes the client reads from the sequencer at a time: a few thousand short events per call.
constexpr size_t InputBufferSize = 64 * 1024;
// The most bytes one event decodes to: four controller messages (a 14-bit parameter change).
constexpr size_t DecodedCapacity = 16;
constexpr int MaxPollDescriptors = 4;

bool sameAddress(const snd_seq_addr_t& a, const snd_seq_addr_t& b)
{
    return a.client == b.client && a.port == b.port;
}
}

std::unique_ptr<AlsaSequencerClient> AlsaSequencerClient::open(const char* name, int inputPool)
{
    if (access("/dev/snd/seq", R_OK | W_OK) != 0)
        return nullptr;
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0)
        return nullptr;
    snd_midi_event_t* decoder = nullptr;
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (snd_midi_event_new(DecodedCapacity, &decoder) < 0 || wakeFd < 0) {
        if (decoder)
            snd_midi_event_free(decoder);
        if (wakeFd >= 0)
            close(wakeFd);
        snd_seq_close(seq);
        return nullptr;
    }
    // Every message as it came, each with its status byte: no running status.
    snd_midi_event_no_status(decoder, 1);
    snd_seq_set_client_name(seq, name);
    snd_seq_set_input_buffer_size(seq, InputBufferSize);
    snd_seq_set_client_pool_input(seq, inputPool);
    return std::unique_ptr<AlsaSequencerClient>(new AlsaSequencerClient(seq, decoder, wakeFd, inputPool));
}

AlsaSequencerClient::AlsaSequencerClient(snd_seq_t* seq, snd_midi_event_t* decoder, int wakeFd, int inputPool)
    : m_seq(seq), m_decoder(decoder), m_id(snd_seq_client_id(seq)), m_wakeFd(wakeFd), m_inputPool(inputPool),
      m_thread([this] { run(); })
{
}

AlsaSequencerClient::~AlsaSequencerClient()
{
    m_stopping.store(true, std::memory_order_release);
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(m_wakeFd, &one, sizeof one);
    m_thread.join();
    close(m_wakeFd);
    snd_midi_event_free(m_decoder);
    snd_seq_close(m_seq);
}

quint64 AlsaSequencerClient::clockUs()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return quint64(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

bool AlsaSequencerClient::add(AlsaInputRoute* route)
{
    for (auto& slot : m_routes) {
        AlsaInputRoute* none = nullptr;
        if (slot.compare_exchange_strong(none, route))
            return true;
    }
    return false;
}

void AlsaSequencerClient::remove(AlsaInputRoute* route)
{
    for (auto& slot : m_routes) {
        AlsaInputRoute* expected = route;
        slot.compare_exchange_strong(expected, nullptr);
    }
    // A pass that may have read the slot before it was cleared ends soon: it never waits.
    const std::uint64_t seen = m_passes.load();
    if (seen % 2 == 0)
        return;
    while (m_passes.load() == seen)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void AlsaSequencerClient::run()
{
    pollfd fds[MaxPollDescriptors + 1];
    fds[0] = {m_wakeFd, POLLIN, 0};
    const int count = snd_seq_poll_descriptors(m_seq, fds + 1, MaxPollDescriptors, POLLIN);
    while (!m_stopping.load(std::memory_order_acquire)) {
        if (poll(fds, nfds_t(count + 1), -1) < 0 && errno != EINTR)
            return;
        readAll();
    }
}

void AlsaSequencerClient::readAll()
{
    m_passes.fetch_add(1);
    for (;;) {
        snd_seq_event_t* event = nullptr;
        const int result = snd_seq_event_input(m_seq, &event);
        if (result == -ENOSPC) {
            // The sequencer's queue for us overflowed and it threw away all it held (a full pool)
            // and at least the event it could not queue: the least that was lost.
            m_overrunLost.fetch_add(quint64(m_inputPool) + 1, std::memory_order_relaxed);
            continue;
        }
        if (result < 0 || !event)
            break;
        route(*event);
    }
    m_passes.fetch_add(1);
}

void AlsaSequencerClient::route(const snd_seq_event_t& event)
{
    for (auto& slot : m_routes) {
        const AlsaInputRoute* route = slot.load(std::memory_order_acquire);
        if (!route || route->port != event.dest.port)
            continue;
        if (event.source.client == SND_SEQ_CLIENT_SYSTEM && event.source.port == SND_SEQ_PORT_SYSTEM_ANNOUNCE)
            announce(event);
        else if (!ours(event.source)) // our own output patched to our input would loop
            deliver(*route, event);
        return;
    }
}

// What the sequencer announces to each input port of ours: a source that goes, and connections.
void AlsaSequencerClient::announce(const snd_seq_event_t& event)
{
    switch (event.type) {
    case SND_SEQ_EVENT_CLIENT_EXIT:
    case SND_SEQ_EVENT_PORT_EXIT:
        for (auto& slot : m_routes) {
            AlsaInputRoute* route = slot.load(std::memory_order_acquire);
            if (!route || route->port != event.dest.port || route->lostTold)
                continue;
            const bool gone = event.type == SND_SEQ_EVENT_CLIENT_EXIT
                ? event.data.addr.client == route->source.client
                : sameAddress(event.data.addr, route->source);
            if (gone) {
                route->lostTold = true;
                route->sink->lost(InputLoss::PortGone);
            }
        }
        break;
    case SND_SEQ_EVENT_PORT_SUBSCRIBED: {
        const snd_seq_connect_t& connection = event.data.connect;
        if (!ours(connection.sender) || !isOurInput(connection.dest) || event.dest.port != connection.dest.port)
            break;
        snd_seq_port_subscribe_t* subscription = nullptr;
        snd_seq_port_subscribe_alloca(&subscription);
        snd_seq_port_subscribe_set_sender(subscription, &connection.sender);
        snd_seq_port_subscribe_set_dest(subscription, &connection.dest);
        if (snd_seq_unsubscribe_port(m_seq, subscription) == 0)
            m_cutLoops.fetch_add(1, std::memory_order_relaxed);
        break;
    }
    default:
        break;
    }
}

void AlsaSequencerClient::deliver(const AlsaInputRoute& route, const snd_seq_event_t& event)
{
    const quint64 arrivalUs = clockUs();
    if (event.type == SND_SEQ_EVENT_SYSEX) {
        // The sequencer hands a long message over in pieces, in order; the sink joins them.
        if (event.data.ext.len > 0)
            route.sink->receive(static_cast<const unsigned char*>(event.data.ext.ptr), event.data.ext.len, arrivalUs);
        return;
    }
    unsigned char bytes[DecodedCapacity];
    const long size = snd_midi_event_decode(m_decoder, bytes, sizeof bytes, &event);
    if (size > 0)
        route.sink->receive(bytes, size_t(size), arrivalUs);
}

bool AlsaSequencerClient::isOurInput(const snd_seq_addr_t& address) const
{
    if (!ours(address))
        return false;
    for (const auto& slot : m_routes) {
        const AlsaInputRoute* route = slot.load(std::memory_order_acquire);
        if (route && route->port == address.port)
            return true;
    }
    return false;
}
