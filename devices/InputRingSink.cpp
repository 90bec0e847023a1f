// SPDX-License-Identifier: GPL-3.0-or-later
// Runs on the driver thread: frames one input's events into messages, copies them into its rings, wakes the UI thread.
#include "devices/InputRingSink.h"

#include "wake/UiWake.h"

InputRingSink::InputRingSink(UiWake& wake, size_t recordCapacity, size_t sysexCapacity)
    : rings(recordCapacity, sysexCapacity), m_wake(wake)
{
}

void InputRingSink::receive(const unsigned char* bytes, size_t size, quint64 arrivalUs)
{
    if (size == 0 || !m_started.load(std::memory_order_acquire))
        return;
    m_pushed = false;
    m_arrivalUs = arrivalUs;
    m_parser.parse(bytes, size, *this);
    if (m_pushed)
        m_wake.raise();
}

void InputRingSink::lost(InputLoss why)
{
    m_why = why;
    m_lost.store(true, std::memory_order_release);
    m_wake.raise();
}

void InputRingSink::shortMessage(const unsigned char* bytes, size_t length)
{
    if (pushOwedCut() && rings.pushShort(bytes, length, m_arrivalUs))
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
