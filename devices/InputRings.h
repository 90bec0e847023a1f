// SPDX-License-Identifier: GPL-3.0-or-later
// The pre-allocated lock-free rings that carry one input's messages from the API's thread to
// the UI thread, in arrival order.
#pragma once

#include "devices/ByteRing.h"
#include "devices/PackedMessage.h"

#include <QtGlobal>

#include <cstddef>

// Two single-producer/single-consumer rings: one record per short message (packed with its
// length) or per run of system-exclusive bytes, each with its arrival time, and one for those bytes.
// A run's bytes are written before its record, so the UI thread finds them when it reads it.
class InputRings {
public:
    // Room for two seconds at 500,000 messages a second.
    static constexpr size_t RecordCapacity = size_t(1) << 20;
    static constexpr size_t SysexCapacity = size_t(1) << 22;

    // UI thread. Allocates and touches every page, so the API's thread never faults one in.
    InputRings(size_t recordCapacity = RecordCapacity, size_t sysexCapacity = SysexCapacity);
    InputRings(const InputRings&) = delete;
    InputRings& operator=(const InputRings&) = delete;

    // API thread: false when there is no room; nothing is written then. `arrivalUs` travels with
    // the message (see MidiInputSink::receive()).
    // `dropped`: the filter dropped the message as it arrived; it is handed on all the same, in
    // its place.
    bool pushShort(const unsigned char* bytes, size_t length, bool dropped, quint64 arrivalUs);
    bool pushSysex(const unsigned char* bytes, size_t count, quint64 arrivalUs);
    // API thread: the system-exclusive message whose bytes were pushed last lost a piece here.
    bool pushSysexCut(quint64 arrivalUs);

    // UI thread. A record is a short message packed as status | data1 << 8 | data2 << 16 with
    // its length (1-3) in bits 24-30 and mm::FilterDroppedFlag, or, with 0 there, the number of system-exclusive bytes
    // that wait in order for readSysex(), or, when that number is 0, a cut (pushSysexCut());
    // `arrivalUs` is the time pushed with it.
    bool popRecord(quint32& record, quint64& arrivalUs);
    static bool isShort(quint32 record) { return packedLength(record) != 0; }
    static bool isSysexCut(quint32 record) { return record == 0; }
    static size_t sysexCount(quint32 record) { return record & 0xFFFFFF; }
    // Takes `count` bytes of the runs already popped.
    void readSysex(char* to, size_t count);
    void skipSysex(size_t count);
    bool empty() const;

private:
    ByteRing m_records;
    ByteRing m_sysex;
};
