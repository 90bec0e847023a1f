// SPDX-License-Identifier: GPL-3.0-or-later
// Carries thru echoes from an input callback that must not send (WinMM's) to a thread of ours
// that sends them.
#include "devices/ThruRelay.h"

#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <semaphore>
#endif

namespace {
// Two seconds at 500,000 messages a second, each a length byte and up to three bytes.
constexpr size_t RelayCapacity = size_t(1) << 22;
constexpr size_t LongestEcho = 255;

#ifndef Q_OS_WIN
using Wake = std::binary_semaphore;
#endif
}

ThruRelay::ThruRelay(std::function<bool(const unsigned char*, size_t)> send)
    : m_send(std::move(send)), m_ring(RelayCapacity)
{
#ifdef Q_OS_WIN
    m_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
#else
    m_event = new Wake(0);
#endif
    m_thread = std::thread([this] { run(); });
}

ThruRelay::~ThruRelay()
{
    m_stopping.store(true);
    wake();
    m_thread.join();
#ifdef Q_OS_WIN
    CloseHandle(m_event);
#else
    delete static_cast<Wake*>(m_event);
#endif
}

bool ThruRelay::post(const unsigned char* bytes, size_t size)
{
    if (size == 0 || size > LongestEcho || m_ring.writeSpace() < size + 1)
        return false;
    // Length and bytes in one write: the relay never sees half an echo.
    unsigned char record[LongestEcho + 1];
    record[0] = static_cast<unsigned char>(size);
    std::memcpy(record + 1, bytes, size);
    m_ring.write(record, size + 1);
    if (!m_woken.exchange(true))
        wake();
    return true;
}

void ThruRelay::run()
{
    unsigned char bytes[LongestEcho];
    for (;;) {
        waitForWake();
        // Lowered before the ring is read: a post after this wakes the relay once more.
        m_woken.store(false);
        while (m_ring.readSpace() > 0) {
            unsigned char length = 0;
            m_ring.read(&length, 1);
            m_ring.read(bytes, length);
            if (!m_send(bytes, length))
                m_lost.fetch_add(1, std::memory_order_relaxed);
        }
        if (m_stopping.load())
            return;
    }
}

void ThruRelay::wake()
{
#ifdef Q_OS_WIN
    SetEvent(m_event);
#else
    static_cast<Wake*>(m_event)->release();
#endif
}

void ThruRelay::waitForWake()
{
#ifdef Q_OS_WIN
    WaitForSingleObject(m_event, INFINITE);
#else
    static_cast<Wake*>(m_event)->acquire();
#endif
}
