// SPDX-License-Identifier: GPL-3.0-or-later
// The port lists one MIDI API reports through RtMidi, read by clients that live as long as it.
#include "devices/RtMidiPortEnumeration.h"

#include "devices/OwnClientNames.h"
#include "devices/RtMidiClient.h"

#ifdef MONITOR_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif
#ifdef __linux__
#include <unistd.h>
#endif

namespace {

// RtMidi names an ALSA port "client:port C:P", with the client's number C.
std::string clientOf(RtMidiApi api, const std::string& portName)
{
    switch (api) {
    case RtMidiApi::AlsaSequencer: {
        // Both searches run from the end, since the client and port names may hold spaces and
        // colons themselves. "Synth: A:Out 1 20:0" has its last space before "20" and its last
        // colon after it, so the result is "20".
        const size_t space = portName.rfind(' ');
        const size_t colon = portName.rfind(':');
        // A name without the number pair gives an empty client. In "Synth:Out 1" the last colon
        // stands before the last space, so there is nothing between them to cut out.
        if (space == std::string::npos || colon == std::string::npos || colon < space)
            return {};
        return portName.substr(space + 1, colon - space - 1);
    }
    case RtMidiApi::WindowsMultimedia:
        return {};
    }
    return {};
}

class RtMidiPortEnumeration : public PortEnumeration {
public:
    explicit RtMidiPortEnumeration(RtMidiApi api) : m_api(api) {}

    ~RtMidiPortEnumeration() override
    {
        // Both RtMidi clients go before the sequencer handle, which is a connection of its own and
        // has to be closed by hand.
        m_reader.reset();
        m_writer.reset();
#ifdef MONITOR_HAVE_ALSA
        if (m_sequencer)
            snd_seq_close(m_sequencer);
#endif
    }

    std::vector<EnumeratedPort> readablePorts() override
    {
        return haveListers() ? list(*m_reader) : std::vector<EnumeratedPort>{};
    }

    std::vector<EnumeratedPort> writablePorts() override
    {
        return haveListers() ? list(*m_writer) : std::vector<EnumeratedPort>{};
    }

    std::set<std::string> ownClients() override
    {
        switch (m_api) {
        case RtMidiApi::AlsaSequencer:
            return ownSequencerClients();
        case RtMidiApi::WindowsMultimedia:
            return {}; // WinMM never lists a program's own ports
        }
        return {};
    }

private:
    // The listers are made once the API answers and kept.
    bool haveListers()
    {
        // Asked on each listing, so an API that starts answering later is picked up then. A lister
        // that came back null is tried again on the next call, and until both exist both
        // directions list nothing.
        if (!apiAnswers())
            return false;
        if (!m_reader)
            m_reader = makeRtMidiClient<RtMidiIn>(m_api, OwnClientNames::List, m_errors);
        if (!m_writer)
            m_writer = makeRtMidiClient<RtMidiOut>(m_api, OwnClientNames::List, m_errors);
        return m_reader && m_writer;
    }

    bool apiAnswers()
    {
        switch (m_api) {
        case RtMidiApi::AlsaSequencer:
#ifdef __linux__
            // Once a reader exists the device file is not checked again. Before that, no client is
            // made unless this process may both read and write the sequencer device.
            return m_reader || access("/dev/snd/seq", R_OK | W_OK) == 0;
#else
            return false;
#endif
        case RtMidiApi::WindowsMultimedia:
            return true;
        }
        return false;
    }

    template <class Client>
    std::vector<EnumeratedPort> list(Client& lister)
    {
        // The ports stand in RtMidi's own number order. An error at any of them gives up the whole
        // list, so a caller gets a full listing or an empty one, not the part read so far.
        std::vector<EnumeratedPort> ports;
        try {
            const unsigned int count = lister.getPortCount();
            for (unsigned int number = 0; number < count; ++number) {
                std::string name = lister.getPortName(number);
                // Taken before the name is moved into the entry on the next line.
                std::string client = clientOf(m_api, name);
                ports.push_back({std::move(name), std::move(client)});
            }
        } catch (const RtMidiError&) {
            return {};
        }
        return ports;
    }

    // Every sequencer client of this process, found by its process id.
    std::set<std::string> ownSequencerClients()
    {
        std::set<std::string> own;
#ifdef MONITOR_HAVE_ALSA
        // Opened at the first question and kept until the destructor. When the open fails the set
        // is empty, and the pointer goes back to null so that the next call tries again.
        if (!m_sequencer) {
            if (snd_seq_open(&m_sequencer, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
                m_sequencer = nullptr;
                return own;
            }
            snd_seq_set_client_name(m_sequencer, OwnClientNames::List.c_str());
        }
        snd_seq_client_info_t* info = nullptr;
        // Lives on this function's stack, so it needs no free and must not be kept past the
        // return.
        snd_seq_client_info_alloca(&info);
        // The query looks for the next client above the one set here, so -1 makes it start at
        // client 0. It turns negative after the last client, which ends the loop.
        snd_seq_client_info_set_client(info, -1);
        while (snd_seq_query_next_client(m_sequencer, info) >= 0) {
            // The numbers are written in decimal, the same form clientOf() cuts from a port name,
            // so the two can be compared as text. The handle opened above belongs to this process
            // too.
            if (snd_seq_client_info_get_pid(info) == getpid())
                own.insert(std::to_string(snd_seq_client_info_get_client(info)));
        }
#endif
        return own;
    }

    RtMidiApi m_api;
    RtMidiErrorRecord m_errors;
    std::unique_ptr<RtMidiIn> m_reader;
    std::unique_ptr<RtMidiOut> m_writer;
#ifdef MONITOR_HAVE_ALSA
    snd_seq_t* m_sequencer = nullptr; // asks which sequencer clients are this process's
#endif
};

}

std::unique_ptr<PortEnumeration> makeRtMidiPortEnumeration(RtMidiApi api)
{
    return std::make_unique<RtMidiPortEnumeration>(api);
}
