// SPDX-License-Identifier: GPL-3.0-or-later
// A pre-allocated lock-free ring of bytes between one producer thread and one consumer thread.
#include "devices/ByteRing.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstring>

#ifndef Q_OS_WIN
#include <sys/mman.h>
#endif

// Copies bytes in and out of a power-of-two buffer, splitting a copy in two where it meets the
// end; a capacity of 1000 becomes 1024. The release store of each count comes after the copy, so
// the other thread never sees bytes or space too early. No call checks its count, so callers must
// ask writeSpace() or readSpace() first.
ByteRing::ByteRing(size_t capacity)
    : m_size(std::bit_ceil(std::max<size_t>(capacity, 1))), m_buffer(new unsigned char[m_size])
{
#ifndef Q_OS_WIN
    m_locked = mlock(m_buffer.get(), m_size) == 0;
#endif
    std::memset(m_buffer.get(), 0, m_size);
}

ByteRing::~ByteRing()
{
#ifndef Q_OS_WIN
    if (m_locked)
        munlock(m_buffer.get(), m_size);
#endif
}

void ByteRing::write(const void* from, size_t count)
{
    const size_t position = m_write.load(std::memory_order_relaxed);
    const size_t at = position & (m_size - 1);
    // With size 8, position 14 and count 5, at is 6: two bytes fill the end and three go to the
    // start. Without a wrap the second copy moves none.
    const size_t first = std::min(count, m_size - at);
    const auto* bytes = static_cast<const unsigned char*>(from);
    std::memcpy(m_buffer.get() + at, bytes, first);
    std::memcpy(m_buffer.get(), bytes + first, count - first);
    m_write.store(position + count, std::memory_order_release);
}

void ByteRing::read(void* to, size_t count)
{
    const size_t position = m_read.load(std::memory_order_relaxed);
    const size_t at = position & (m_size - 1);
    const size_t first = std::min(count, m_size - at);
    auto* bytes = static_cast<unsigned char*>(to);
    std::memcpy(bytes, m_buffer.get() + at, first);
    std::memcpy(bytes + first, m_buffer.get(), count - first);
    m_read.store(position + count, std::memory_order_release);
}

void ByteRing::skip(size_t count)
{
    m_read.store(m_read.load(std::memory_order_relaxed) + count, std::memory_order_release);
}
