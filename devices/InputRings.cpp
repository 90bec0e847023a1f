// SPDX-License-Identifier: GPL-3.0-or-later
// The pre-allocated lock-free rings that carry one input's messages from the API's thread to
// the UI thread, in arrival order.
#include "devices/InputRings.h"

#include <jack/ringbuffer.h>

#include <algorithm>
#include <cstring>

struct InputRings::Ring {
    jack_ringbuffer_t jack;
};

namespace {
// The packed message or run length, then its arrival time.
constexpr size_t RecordSize = sizeof(quint32) + sizeof(quint64);
constexpr size_t MaxRun = 0xFFFFFF;

void writeRecord(jack_ringbuffer_t* ring, quint32 record, quint64 arrivalUs)
{
    char bytes[RecordSize];
    std::memcpy(bytes, &record, sizeof record);
    std::memcpy(bytes + sizeof record, &arrivalUs, sizeof arrivalUs);
    jack_ringbuffer_write(ring, bytes, RecordSize);
}
}

InputRings::Ring* InputRings::createTouched(size_t size)
{
    jack_ringbuffer_t* ring = jack_ringbuffer_create(size);
    // Locked where the system allows it; touched in any case.
    jack_ringbuffer_mlock(ring);
    std::memset(ring->buf, 0, ring->size);
    return reinterpret_cast<Ring*>(ring);
}

InputRings::InputRings(size_t recordCapacity, size_t sysexCapacity)
    : m_records(createTouched(recordCapacity * RecordSize)), m_sysex(createTouched(sysexCapacity))
{
}

InputRings::~InputRings()
{
    jack_ringbuffer_free(&m_records->jack);
    jack_ringbuffer_free(&m_sysex->jack);
}

bool InputRings::pushShort(const unsigned char* bytes, size_t length, quint64 arrivalUs)
{
    if (jack_ringbuffer_write_space(&m_records->jack) < RecordSize)
        return false;
    quint32 record = quint32(length) << 24;
    for (size_t i = 0; i < length; ++i)
        record |= quint32(bytes[i]) << (8 * i);
    writeRecord(&m_records->jack, record, arrivalUs);
    return true;
}

bool InputRings::pushSysex(const unsigned char* bytes, size_t count, quint64 arrivalUs)
{
    const size_t records = (count + MaxRun - 1) / MaxRun;
    if (jack_ringbuffer_write_space(&m_sysex->jack) < count
        || jack_ringbuffer_write_space(&m_records->jack) < records * RecordSize)
        return false;
    jack_ringbuffer_write(&m_sysex->jack, reinterpret_cast<const char*>(bytes), count);
    for (size_t left = count; left > 0;) {
        const auto run = quint32(std::min(left, MaxRun));
        writeRecord(&m_records->jack, run, arrivalUs);
        left -= run;
    }
    return true;
}

bool InputRings::popRecord(quint32& record, quint64& arrivalUs)
{
    if (jack_ringbuffer_read_space(&m_records->jack) < RecordSize)
        return false;
    char bytes[RecordSize];
    jack_ringbuffer_read(&m_records->jack, bytes, RecordSize);
    std::memcpy(&record, bytes, sizeof record);
    std::memcpy(&arrivalUs, bytes + sizeof record, sizeof arrivalUs);
    return true;
}

void InputRings::readSysex(char* to, size_t count)
{
    jack_ringbuffer_read(&m_sysex->jack, to, count);
}

void InputRings::skipSysex(size_t count)
{
    jack_ringbuffer_read_advance(&m_sysex->jack, count);
}

bool InputRings::empty() const
{
    return jack_ringbuffer_read_space(&m_records->jack) < RecordSize;
}
