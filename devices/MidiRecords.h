// SPDX-License-Identifier: GPL-3.0-or-later
// The records, handles, result codes and notification numbers of the MIDI device layer.
#pragma once

#include <QtGlobal>

// Kept in a namespace of their own so that they never meet a system header's names.
namespace mm {

using MMRESULT = quint32;
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MIDIERR_UNPREPARED = 64;
constexpr MMRESULT MIDIERR_STILLPLAYING = 65;

// Input notifications, delivered to the callback object given at open.
constexpr quint32 MM_MIM_OPEN = 0x3C1;
constexpr quint32 MM_MIM_CLOSE = 0x3C2;
constexpr quint32 MM_MIM_DATA = 0x3C3;
constexpr quint32 MM_MIM_LONGDATA = 0x3C4;
// Ours, not the platform's: the API lost the input for good; nothing follows. The parameter
// tells why: InputLostServerStopped or InputLostPortGone.
constexpr quint32 InputLostMessage = 0x3CF;
constexpr quintptr InputLostServerStopped = 0;
constexpr quintptr InputLostPortGone = 1;
// Ours: a piece of the system-exclusive message whose bytes came last was lost on the way; the
// rest of that message does not follow.
constexpr quint32 SysexCutMessage = 0x3CE;

// Ours: MM_MIM_DATA's parameter holds, above the message's bytes, the number of bytes it arrived
// with (bits 24-30) and whether the filter in force at its arrival dropped it (bit 31).
constexpr int MessageLengthShift = 24;
constexpr quintptr MessageLengthMask = 0x7F;
constexpr quintptr FilterDroppedFlag = quintptr(1) << 31;

// Device handles; the zero value means none.
enum class HMIDIIN : quintptr {};
enum class HMIDIOUT : quintptr {};
// The output device's event object; nothing waits on it.
enum class HANDLE : quintptr {};

// Header flags: the layer owns them while a header is prepared.
constexpr quint32 MHDR_DONE = 0x1;
constexpr quint32 MHDR_PREPARED = 0x2;
constexpr quint32 MHDR_INQUEUE = 0x4;

// A receive buffer: the caller owns the data area, the layer fills it while it is queued.
struct MIDIHDR {
    char* lpData;
    quint32 dwBufferLength;
    quint32 dwBytesRecorded;
    quintptr dwUser;
    quint32 dwFlags;
    MIDIHDR* lpNext;
    quintptr reserved;
    quint32 dwOffset;
    quintptr dwReserved[4];
};

} // namespace mm
