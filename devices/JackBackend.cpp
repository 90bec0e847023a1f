// SPDX-License-Identifier: GPL-3.0-or-later
// The JACK driver, on libjack itself: one client of ours lists the server's MIDI ports and
// carries the ports we open; its process callback only copies bytes.
#include "devices/JackBackend.h"

#include "devices/JackCycle.h"
#include "devices/ServerCalls.h"

#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <QString>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>

namespace {
// Sends and relayed echoes: two seconds at 500,000 messages a second, each a length byte and up to
// three bytes.
constexpr size_t OutputRingSize = size_t(1) << 22;
// The longest the UI thread waits on the server: a frozen one (stopped, swapped out) answers never.
constexpr std::chrono::milliseconds ServerBound{2000};

void ignoreJackMessage(const char*) {}

// A ring the realtime thread reads from: locked where the system allows it, touched in any case,
// so that it faults no page in.
jack_ringbuffer_t* makeOutputRing()
{
    jack_ringbuffer_t* ring = jack_ringbuffer_create(OutputRingSize);
    jack_ringbuffer_mlock(ring);
    std::memset(ring->buf, 0, ring->size);
    return ring;
}

// Length and bytes in one write: the process callback never sees half a message.
bool writeMessage(jack_ringbuffer_t* ring, const unsigned char* bytes, size_t size)
{
    if (size == 0 || size > 255 || jack_ringbuffer_write_space(ring) < size + 1)
        return false;
    unsigned char record[256];
    record[0] = static_cast<unsigned char>(size);
    std::memcpy(record + 1, bytes, size);
    jack_ringbuffer_write(ring, reinterpret_cast<const char*>(record), size + 1);
    return true;
}

// A connection from an output of this client to an input of this client: every echo would come
// back as input and be echoed again, without end.
bool isOwnLoop(jack_client_t* client, const jack_port_t* source, const jack_port_t* destination)
{
    return source && destination && jack_port_is_mine(client, source) && jack_port_is_mine(client, destination)
        && (jack_port_flags(source) & JackPortIsOutput) && (jack_port_flags(destination) & JackPortIsInput);
}
}

// One client of one server. Ports hold it, so it closes when the last of them and the backend
// let go; the server may have stopped long before.
class JackBackend::Connection : public std::enable_shared_from_this<Connection> {
public:
    // On the server calls' thread, as every call of ours that waits on the server. The client is
    // closed there too, once the last holder lets go.
    static std::shared_ptr<Connection> open(const std::shared_ptr<ServerCalls>& calls)
    {
        jack_status_t status;
        jack_client_t* client = jack_client_open(ClientName, JackNoStartServer, &status);
        if (!client)
            return nullptr;
        std::shared_ptr<Connection> connection(new Connection(client, calls),
                                               [calls](Connection* gone) { calls->post([gone] { delete gone; }); });
        jack_set_sample_rate_callback(client, &JackCycle::rateChanged, &connection->m_cycle);
        jack_set_process_callback(client, &JackCycle::process, &connection->m_cycle);
        jack_on_shutdown(client, &Connection::shutdown, connection.get());
        jack_set_xrun_callback(client, &Connection::xrun, connection.get());
        jack_set_port_connect_callback(client, &Connection::portConnected, connection.get());
        if (jack_activate(client) != 0)
            return nullptr;
        return connection;
    }

    Connection(jack_client_t* client, std::shared_ptr<ServerCalls> calls)
        : m_client(client), m_calls(std::move(calls)), m_cycle(client, jack_get_sample_rate(client))
    {
    }
    ~Connection() { closeClient(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    jack_client_t* client() const { return m_client; }
    bool serverGone() const { return m_serverGone.load(std::memory_order_acquire); }

    quint64 clockUs() const { return m_cycle.clockUs(serverGone() || !m_client); }
    quint64 xruns() const { return m_xruns.load(std::memory_order_relaxed); }

    quint64 cutLoops() const { return m_cutLoops.load(std::memory_order_relaxed); }

    // UI thread: the calls that wait on the server, each given at most the bound. Null or false
    // when the server refused, or did not answer in time.
    jack_port_t* registerPort(const char* name, unsigned long flags)
    {
        jack_client_t* client = m_client;
        return m_calls
            ->run<jack_port_t*>([client, name = std::string(name), flags] { return registerFreeName(client, name, flags); },
                                [client](jack_port_t*& late) {
                                    if (late)
                                        jack_port_unregister(client, late);
                                })
            .value_or(nullptr);
    }
    bool connect(const char* source, const char* destination)
    {
        jack_client_t* client = m_client;
        return m_calls
            ->run<bool>([client, source = std::string(source), destination = std::string(destination)] {
                return jack_connect(client, source.c_str(), destination.c_str()) == 0;
            })
            .value_or(false);
    }
    // A client whose server stopped may only be closed.
    void unregister(jack_port_t* port)
    {
        if (serverGone())
            return;
        jack_client_t* client = m_client;
        m_calls->run<bool>([client, port] { return jack_port_unregister(client, port) == 0; });
    }

    // UI thread, as a port closes. A client whose server stopped is closed at once: libjack
    // crashed closing it once this process had opened a client of the next server.
    void closeIfServerGone()
    {
        if (serverGone())
            m_calls->run<bool>([this] { return closeClient(); });
    }

    JackCycle& cycle() { return m_cycle; }

private:
    // Registers a port of ours under the first free name: "input", then "input 2", ...
    static jack_port_t* registerFreeName(jack_client_t* client, const std::string& name, unsigned long flags)
    {
        for (size_t n = 1; n <= JackCycle::RouteCount; ++n) {
            const std::string full = n == 1 ? name : name + " " + std::to_string(n);
            if (jack_port_t* port = jack_port_register(client, full.c_str(), JACK_DEFAULT_MIDI_TYPE, flags, 0))
                return port;
        }
        return nullptr;
    }

    // The server calls' thread alone touches the client once its server stopped.
    bool closeClient()
    {
        if (m_client)
            jack_client_close(m_client);
        m_client = nullptr;
        return true;
    }

    // The client's thread, after the server went away: every open input hears of it.
    static void shutdown(void* self)
    {
        auto* connection = static_cast<Connection*>(self);
        connection->m_serverGone.store(true, std::memory_order_release);
        connection->m_cycle.tellInputsLost();
    }

    // The client's notification thread: the server skipped a period somewhere in its graph.
    // Only a period skipped while an input listens may have lost what the monitor shows.
    static int xrun(void* self)
    {
        auto* connection = static_cast<Connection*>(self);
        if (connection->m_cycle.listening())
            connection->m_xruns.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }

    // JACK's notification thread: someone connected two ports. One from our output to our input
    // is taken away on the server calls' thread (no callback may call the server).
    static void portConnected(jack_port_id_t a, jack_port_id_t b, int connected, void* self)
    {
        auto* connection = static_cast<Connection*>(self);
        jack_client_t* client = connection->m_client;
        const jack_port_t* first = jack_port_by_id(client, a);
        const jack_port_t* second = jack_port_by_id(client, b);
        if (!connected || !first || !second || !jack_port_is_mine(client, first) || !jack_port_is_mine(client, second))
            return;
        connection->m_calls->post([weak = connection->weak_from_this(), a, b] {
            if (const auto alive = weak.lock())
                alive->cutLoop(a, b);
        });
    }

    void cutLoop(jack_port_id_t a, jack_port_id_t b)
    {
        if (serverGone() || !m_client)
            return;
        const jack_port_t* source = jack_port_by_id(m_client, a);
        const jack_port_t* destination = jack_port_by_id(m_client, b);
        if (source && (jack_port_flags(source) & JackPortIsInput))
            std::swap(source, destination);
        if (isOwnLoop(m_client, source, destination)
            && jack_disconnect(m_client, jack_port_name(source), jack_port_name(destination)) == 0)
            m_cutLoops.fetch_add(1, std::memory_order_relaxed);
    }

    jack_client_t* m_client;
    std::shared_ptr<ServerCalls> m_calls;
    std::atomic<bool> m_serverGone{false};
    std::atomic<quint64> m_xruns{0};
    std::atomic<quint64> m_cutLoops{0};
    JackCycle m_cycle;
};

class JackBackend::InputPort : public MidiInputPort {
public:
    InputPort(std::shared_ptr<Connection> connection, jack_port_t* port, MidiInputSink& sink)
        : m_connection(std::move(connection)), m_route{port, &sink}
    {
    }
    ~InputPort() override
    {
        m_connection->cycle().remove(&m_route);
        m_connection->unregister(m_route.port);
        m_connection->closeIfServerGone();
    }
    bool start() { return m_connection->cycle().add(&m_route); }
    quint64 clockUs() override { return m_connection->clockUs(); }

private:
    std::shared_ptr<Connection> m_connection;
    JackInputRoute m_route;
};

class JackBackend::OutputPort : public MidiOutputPort {
public:
    OutputPort(std::shared_ptr<Connection> connection, jack_port_t* port)
        : m_connection(std::move(connection)), m_route{port, makeOutputRing(), makeOutputRing()}
    {
    }
    ~OutputPort() override
    {
        m_connection->cycle().remove(&m_route);
        m_connection->unregister(m_route.port);
        m_connection->closeIfServerGone();
        jack_ringbuffer_free(m_route.sends);
        jack_ringbuffer_free(m_route.relayed);
    }
    bool start() { return m_connection->cycle().add(&m_route); }

    bool send(const unsigned char* bytes, size_t size) override
    {
        return !m_connection->serverGone() && writeMessage(m_route.sends, bytes, size);
    }
    // From our own cycle at the message's frame; from another API's thread in the next cycle.
    bool echo(const unsigned char* bytes, size_t size) override
    {
        if (m_connection->serverGone())
            return false;
        if (m_connection->cycle().reading())
            return m_connection->cycle().echoInCycle(m_route, bytes, size);
        return writeMessage(m_route.relayed, bytes, size);
    }
    bool serverStopped() const override { return m_connection->serverGone(); }

private:
    std::shared_ptr<Connection> m_connection;
    JackOutputRoute m_route;
};

JackBackend::JackBackend() : m_calls(std::make_shared<ServerCalls>(ServerBound))
{
    // Without a server libjack would print on every listing.
    jack_set_error_function(&ignoreJackMessage);
    jack_set_info_function(&ignoreJackMessage);
}

JackBackend::~JackBackend()
{
    // The client closes on the server calls' thread: it is given the bound to do so.
    m_connection.reset();
    m_calls->finish();
}

std::shared_ptr<JackBackend::Connection> JackBackend::connection()
{
    if (m_connection && m_connection->serverGone()) {
        m_pastXruns += m_connection->xruns();
        m_pastCutLoops += m_connection->cutLoops();
        m_connection.reset();
    }
    // A server that has not answered yet is not asked again meanwhile.
    if (m_calls->notAnswering())
        return nullptr;
    if (!m_connection) {
        m_connection = m_calls->run<std::shared_ptr<Connection>>([calls = m_calls] { return Connection::open(calls); })
                           .value_or(nullptr);
    }
    return m_connection;
}

std::vector<MidiPortInfo> JackBackend::ports(unsigned long flags)
{
    std::vector<MidiPortInfo> found;
    const auto current = connection();
    if (!current)
        return found;
    const char** names = jack_get_ports(current->client(), nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
    if (!names)
        return found;
    for (const char** name = names; *name; ++name) {
        const jack_port_t* port = jack_port_by_name(current->client(), *name);
        if (port && !jack_port_is_mine(current->client(), port))
            found.push_back({QString::fromUtf8(*name), *name});
    }
    jack_free(names);
    return found;
}

quint64 JackBackend::xrunCount()
{
    return m_pastXruns + (m_connection ? m_connection->xruns() : 0);
}

quint64 JackBackend::cutLoopCount()
{
    return m_pastCutLoops + (m_connection ? m_connection->cutLoops() : 0);
}

std::vector<MidiPortInfo> JackBackend::inputPorts()
{
    return ports(JackPortIsOutput);
}

std::vector<MidiPortInfo> JackBackend::outputPorts()
{
    return ports(JackPortIsInput);
}

std::unique_ptr<MidiInputPort> JackBackend::openInput(const MidiPortInfo& port, MidiInputSink& sink)
{
    const auto current = connection();
    if (!current)
        return nullptr;
    jack_port_t* own = current->registerPort("input", JackPortIsInput);
    if (!own)
        return nullptr;
    auto input = std::make_unique<InputPort>(current, own, sink);
    if (!input->start() || !current->connect(port.key.c_str(), jack_port_name(own)))
        return nullptr;
    return input;
}

std::unique_ptr<MidiOutputPort> JackBackend::openOutput(const MidiPortInfo& port)
{
    const auto current = connection();
    if (!current)
        return nullptr;
    jack_port_t* own = current->registerPort("output", JackPortIsOutput);
    if (!own)
        return nullptr;
    auto output = std::make_unique<OutputPort>(current, own);
    if (!output->start() || !current->connect(jack_port_name(own), port.key.c_str()))
        return nullptr;
    return output;
}
