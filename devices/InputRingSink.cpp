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
