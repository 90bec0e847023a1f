// SPDX-License-Identifier: GPL-3.0-or-later
// Runs on the driver thread: frames one input's events into messages, echoes the passing ones to
// thru, copies every one with its verdict into its rings, wakes the UI thread.
#include "devices/InputRingSink.h"

#include "wake/UiWake.h"

#include <chrono>
#include <thread>

InputRingSink::InputRingSink(UiWake& wake, size_t recordCapacity, size_t sysexCapacity)
    : rings(recordCapacity, sysexCapacity), m_wake(wake)
{
}

void InputRingSink::receive(const unsigned char* bytes, size_t size, quint64 arrivalUs)
{
    if (size == 0 || !m_started.load(std::memory_order_acquire))
        return;
    m_passes.fetch_add(1);
    m_pushed = false;
    m_arrivalUs = arrivalUs;
    m_parser.parse(bytes, size, *this);
    m_passes.fetch_add(1);
    if (m_pushed)
        m_wake.raise();
}

void InputRingSink::setThru(const ThruRule* rule, MidiOutputPort* output)
{
    m_thruRule.store(rule);
    m_thruOutput.store(output);
    // A pass that began before the stores may still hold the old ones; one that begins after
    // sees the new. A pass never waits, so this ends.
    const quint64 seen = m_passes.load();
    if (seen % 2 == 0)
        return;
    while (m_passes.load() == seen)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void InputRingSink::lost(InputLoss why)
{
    m_why = why;
    m_lost.store(true, std::memory_order_release);
    m_wake.raise();
}

void InputRingSink::shortMessage(const unsigned char* bytes, size_t length)
{
    // The echo leaves before the message is handed on: thru never waits for the window.
    const ThruVerdict verdict = JudgeMessage(m_thruRule.load(), bytes[0]);
    if (verdict.echoed)
        echo(bytes, length);
    if (pushOwedCut() && rings.pushShort(bytes, length, !verdict.listed, m_arrivalUs))
        m_pushed = true;
    else
        m_lostCount.fetch_add(1, std::memory_order_relaxed);
}

void InputRingSink::sysexBytes(const unsigned char* bytes, size_t size)
{
    if (bytes[0] == 0xF0) {
        m_sysexStored = false;
        m_sysexDamaged = false;
    }
    // Once a piece is lost, what follows would join bytes that do not belong together.
    if (m_sysexDamaged)
        return;
    if (pushOwedCut() && rings.pushSysex(bytes, size, m_arrivalUs)) {
        m_pushed = m_sysexStored = true;
        return;
    }
    m_sysexDamaged = true;
    m_damagedSysex.fetch_add(1, std::memory_order_relaxed);
    if (m_sysexStored) {
        m_cutOwed = true;
        pushOwedCut();
    }
}

bool InputRingSink::pushOwedCut()
{
    if (m_cutOwed && rings.pushSysexCut(m_arrivalUs)) {
        m_cutOwed = false;
        m_pushed = true;
    }
    return !m_cutOwed;
}

void InputRingSink::echo(const unsigned char* bytes, size_t length)
{
    MidiOutputPort* output = m_thruOutput.load();
    if (!output || output->echo(bytes, length))
        return;
    (output->serverStopped() ? m_echoesServerStopped : m_echoesLost).fetch_add(1, std::memory_order_relaxed);
}
