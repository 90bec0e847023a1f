// SPDX-License-Identifier: GPL-3.0-or-later
// Runs on the driver thread: frames one input's events into messages, echoes the passing ones to
// thru, copies every one with its verdict into its rings, wakes the UI thread.
#pragma once

#include "devices/InputRings.h"
#include "devices/MidiBackend.h"
#include "devices/MidiStreamParser.h"
#include "devices/ThruRule.h"

#include <QtGlobal>

#include <atomic>

class UiWake;

// receive() and lost() run on the driver thread, which may be realtime: no lock shared with the
// UI thread, no allocation, no Qt call. Everything else belongs to the UI thread, which reads
// the rings and the flags set here.
class InputRingSink : public MidiInputSink {
public:
    InputRingSink(UiWake& wake, size_t recordCapacity, size_t sysexCapacity);

    void receive(const unsigned char* bytes, size_t size, quint64 arrivalUs) override;
    void lost(InputLoss why) override;

    // What the framing hands over.
    void shortMessage(const unsigned char* bytes, size_t length);
    void sysexBytes(const unsigned char* bytes, size_t size);

    // UI thread: from the next message on, each short message is judged by `rule` (none: every
    // one listed, none echoed) and a passing one echoed to `output` while thru is on. Returns once
    // the driver thread no longer uses what was set before, so that can go.
    void setThru(const ThruRule* rule, MidiOutputPort* output);

    // UI thread: input is taken only while started.
    void setStarted(bool started) { m_started.store(started, std::memory_order_release); }
    bool isLost() const { return m_lost.load(std::memory_order_acquire); }
    // Once isLost().
    InputLoss why() const { return m_why; }
    // Short messages that found the rings full.
    quint64 lostCount() const { return m_lostCount.load(std::memory_order_relaxed); }
    // System-exclusive messages of which a piece found the rings full: their bytes before it went
    // on with a cut after them, the rest of them was dropped.
    quint64 damagedSysexCount() const { return m_damagedSysex.load(std::memory_order_relaxed); }
    // Echoes the thru output could not take: for want of room, and because its server stopped.
    quint64 echoesLost() const { return m_echoesLost.load(std::memory_order_relaxed); }
    quint64 echoesServerStopped() const { return m_echoesServerStopped.load(std::memory_order_relaxed); }

    InputRings rings;

private:
    // A cut still owed to the rings goes before anything later; false while it finds no room.
    bool pushOwedCut();
    void echo(const unsigned char* bytes, size_t length);

    UiWake& m_wake;
    MidiStreamParser m_parser;
    bool m_pushed = false;
    quint64 m_arrivalUs = 0; // of the event being framed
    // The system-exclusive message being framed: some of its bytes are in the rings; it lost a
    // piece; its cut is still owed to the rings.
    bool m_sysexStored = false;
    bool m_sysexDamaged = false;
    bool m_cutOwed = false;
    std::atomic<bool> m_started{false};
    std::atomic<const ThruRule*> m_thruRule{nullptr};
    std::atomic<MidiOutputPort*> m_thruOutput{nullptr};
    // Odd while receive() runs: setThru() waits for the pass that may still use the old output.
    std::atomic<quint64> m_passes{0};
    std::atomic<quint64> m_echoesLost{0};
    std::atomic<quint64> m_echoesServerStopped{0};
    InputLoss m_why = InputLoss::ServerStopped; // published by m_lost
    std::atomic<bool> m_lost{false};
    std::atomic<quint64> m_lostCount{0};
    std::atomic<quint64> m_damagedSysex{0};
};
