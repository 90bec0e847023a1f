// SPDX-License-Identifier: GPL-3.0-or-later
// The pre-allocated lock-free rings that carry one input's messages from the API's thread to
// the UI thread, in arrival order.
#include "devices/InputRings.h"

#include "devices/MidiRecords.h"
#include "devices/PackedMessage.h"

#include <algorithm>
#include <cstring>

namespace {
// The packed message or run length, then its arrival time.
constexpr size_t RecordSize = sizeof(quint32) + sizeof(quint64);
// The largest count that fits in the low 24 bits: one more would set bit 24 and the record would
// read as a short message of length 1.
constexpr size_t MaxRun = 0xFFFFFF;

void writeRecord(ByteRing& ring, quint32 record, quint64 arrivalUs)
{
    char bytes[RecordSize];
    std::memcpy(bytes, &record, sizeof record);
    std::memcpy(bytes + sizeof record, &arrivalUs, sizeof arrivalUs);
    ring.write(bytes, RecordSize);
}
}

InputRings::InputRings(size_t recordCapacity, size_t sysexCapacity)
    : m_records(recordCapacity * RecordSize), m_sysex(sysexCapacity)
{
}

bool InputRings::pushShort(const unsigned char* bytes, size_t length, bool dropped, quint64 arrivalUs)
{
    if (m_records.writeSpace() < RecordSize)
        return false;
    writeRecord(m_records, packShortMessage(bytes, length, dropped), arrivalUs);
    return true;
}

bool InputRings::pushSysex(const unsigned char* bytes, size_t count, quint64 arrivalUs)
{
    // Rounds up: 0xFFFFFF bytes need one record, 0x1000000 need two, and 0 need none, so an empty
    // push succeeds without leaving a record that reads as a cut.
    const size_t records = (count + MaxRun - 1) / MaxRun;
    // Both rings are checked before either is written, since bytes stored without their record
    // would be taken for those of the next run.
    if (m_sysex.writeSpace() < count || m_records.writeSpace() < records * RecordSize)
        return false;
    m_sysex.write(bytes, count);
    for (size_t left = count; left > 0;) {
        const auto run = quint32(std::min(left, MaxRun));
        writeRecord(m_records, run, arrivalUs);
        left -= run;
    }
    return true;
}

bool InputRings::pushSysexCut(quint64 arrivalUs)
{
    if (m_records.writeSpace() < RecordSize)
        return false;
    writeRecord(m_records, 0, arrivalUs);
    return true;
}

bool InputRings::popRecord(quint32& record, quint64& arrivalUs)
{
    if (m_records.readSpace() < RecordSize)
        return false;
    char bytes[RecordSize];
    m_records.read(bytes, RecordSize);
    std::memcpy(&record, bytes, sizeof record);
    std::memcpy(&arrivalUs, bytes + sizeof record, sizeof arrivalUs);
    return true;
}

void InputRings::readSysex(char* to, size_t count)
{
    m_sysex.read(to, count);
}

void InputRings::skipSysex(size_t count)
{
    // An unwanted run must still be skipped by its full count, or the next readSysex() would start
    // with its bytes.
    m_sysex.skip(count);
}

bool InputRings::empty() const
{
    // Only records count: bytes of a popped run may still wait in m_sysex when this is true.
    return m_records.readSpace() < RecordSize;
}
