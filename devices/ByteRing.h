// SPDX-License-Identifier: GPL-3.0-or-later
// A pre-allocated lock-free ring of bytes between one producer thread and one consumer thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

// The producer moves only the write count, the consumer only the read count; each reads the
// other's count with acquire, so the bytes behind it are there. The counts run free and the
// size is a power of two, so a count wraps into the buffer by a mask.
class ByteRing {
public:
    // Allocates at least `capacity` bytes and touches (and, where the system allows, locks)
    // every page, so that the producer never faults one in.
    explicit ByteRing(size_t capacity);
    ~ByteRing();
    ByteRing(const ByteRing&) = delete;
    ByteRing& operator=(const ByteRing&) = delete;

    // Producer.
    size_t writeSpace() const
    {
        return m_size - (m_write.load(std::memory_order_relaxed) - m_read.load(std::memory_order_acquire));
    }
    // At most writeSpace() bytes.
    void write(const void* from, size_t count);

    // Consumer.
    size_t readSpace() const
    {
        return m_write.load(std::memory_order_acquire) - m_read.load(std::memory_order_relaxed);
    }
    // At most readSpace() bytes.
    void read(void* to, size_t count);
    void skip(size_t count);

private:
    size_t m_size;
    std::unique_ptr<unsigned char[]> m_buffer;
    bool m_locked = false;
    alignas(64) std::atomic<size_t> m_write{0};
    alignas(64) std::atomic<size_t> m_read{0};
};
