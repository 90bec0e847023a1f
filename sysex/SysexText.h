// SPDX-License-Identifier: GPL-3.0-or-later
// The texts that show captured system-exclusive messages: counts, manufacturer, hex and dump lines.
#pragma once

#include "sysex/SysexIndex.h"

#include <QString>
#include <QtGlobal>

// What the store holds, e.g. "SysEx: 3 messages, 1,284 bytes"; empty when it holds nothing.
QString SysexStoreText(qsizetype messages, qsizetype bytes);

// A message's length, e.g. "1,284", with " (incomplete)" when no F7 ended it or " (damaged)" when
// a piece of it was lost.
QString SysexLengthText(qsizetype length, SysexEnding ending);

// Why a .syx save asks first: "2 of the 5 messages are incomplete or damaged. ..."
QString SysexBrokenSaveQuestion(qsizetype broken, qsizetype chosen);

// The manufacturer ID after F0 in hex: one byte, or three when the first is 00; the universal IDs
// 7E and 7F also by name. Empty when the message does not start with F0 and an ID byte.
QString SysexManufacturerText(const char* message, qsizetype length);

// Bytes as upper-case hex pairs separated by blanks ("F0 41 10").
QString SysexHexText(const char* bytes, qsizetype count);

// The first `shown` bytes in hex, followed by " ..." when the message has more.
QString SysexFirstBytesText(const char* message, qsizetype length, qsizetype shown);

// Bytes shown per line of a hex dump.
inline constexpr qsizetype SysexDumpWidth = 16;

// One hex-dump line: the offset in 8 hex digits, up to 16 bytes in hex (a wider gap after the
// eighth) and the same bytes as printable ASCII, others as '.'.
QString SysexDumpLine(qsizetype offset, const char* bytes, qsizetype count);
