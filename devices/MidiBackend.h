// SPDX-License-Identifier: GPL-3.0-or-later
// One MIDI API (the ALSA sequencer, JACK, WinMM) as the device layer sees it: its ports and
// opening them.
#pragma once

#include <QString>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// A port of another program or of a device, as its API lists it.
struct MidiPortInfo {
    QString name;    // the API's own full name, uncut
    std::string key; // what the API needs to find this very port again when it opens it
};

// Why an input was lost for good.
enum class InputLoss {
    ServerStopped, // the API's server stopped (JACK)
    PortGone,      // the port it listened to went away (a device unplugged, a program quit)
};

// Takes the MIDI byte stream of one open input. receive() is called on the API's own thread,
// which may be a realtime audio thread: an implementation never blocks, locks or allocates.
class MidiInputSink {
public:
    // One event's bytes in arrival order: it may hold several messages, or part of one.
    // `arrivalUs` is when the event arrived, in microseconds on the input's own clock (see
    // MidiInputPort::clockUs()), taken by the backend where the event enters: JACK's frame time
    // of the event (the cycle's first frame plus the event's offset) at the server's rate; the
    // input thread's monotonic clock as it reads the event where the API stamps none (the ALSA
    // sequencer stamps only on a queue of its own, RtMidi only the time since the last
    // message). It never goes back from one event to the next.
    virtual void receive(const unsigned char* bytes, size_t size, quint64 arrivalUs) = 0;
    // Any thread but the UI thread, at most once: the API lost this input for good (its server
    // stopped, its device went away); no receive() follows.
    virtual void lost(InputLoss why) = 0;

protected:
    virtual ~MidiInputSink() = default;
};

// An open input: it feeds its sink until destroyed, and not once its destructor has returned.
class MidiInputPort {
public:
    virtual ~MidiInputPort() = default;
    // The input's clock now, on the scale of the arrival times it hands its sink: where Run and
    // Clear start the times shown. Any thread; never waits.
    virtual quint64 clockUs() = 0;
};

// An open output.
class MidiOutputPort {
public:
    virtual ~MidiOutputPort() = default;
    // UI thread. Never waits: false when the bytes were dropped (no room, or the port is gone).
    virtual bool send(const unsigned char* bytes, size_t size) = 0;
    // Thru: the driver thread of an open input, in its receive(), hands on one message it has
    // just taken. On its own API's thread it goes out as that input's event did (JACK: in the same
    // cycle, at the same frame); from another API's thread as soon as this API can. Never
    // blocks, locks or allocates; false when the bytes were dropped. One input at a time.
    virtual bool echo(const unsigned char* bytes, size_t size) = 0;
    // Echoes that echo() took but that the port could not send later (a relay of its own).
    virtual quint64 relayedEchoesLost() const { return 0; }
    // True once the port can send nothing ever again: its API's server stopped.
    virtual bool serverStopped() const { return false; }
};

class MidiBackend {
public:
    virtual ~MidiBackend() = default;

    // The ports of other programs and devices, in the API's own order; never a port of this
    // program. Empty when the API is not there (no sequencer, no server), without a word.
    virtual std::vector<MidiPortInfo> inputPorts() = 0;
    virtual std::vector<MidiPortInfo> outputPorts() = 0;

    // Null when the port cannot be opened (gone since it was listed, refused).
    virtual std::unique_ptr<MidiInputPort> openInput(const MidiPortInfo& port, MidiInputSink& sink) = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutput(const MidiPortInfo& port) = 0;

    // Periods the API's server skipped while an input of ours was open, since this backend was
    // made (JACK's xruns): whatever passed in them may be gone without any ring of ours knowing.
    virtual quint64 xrunCount() { return 0; }
    // Received messages the API itself dropped before they reached us (a queue of the ALSA
    // sequencer that overflowed), since this backend was made.
    virtual quint64 droppedInputCount() { return 0; }
    // Connections someone made from an output of ours to an input of ours, which would loop every
    // echo, and which the backend took away again, since it was made.
    virtual quint64 cutLoopCount() { return 0; }
};
