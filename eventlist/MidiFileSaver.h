// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the listed messages and the stored sysex as a Standard MIDI File at their arrival times.
#pragma once

#include "eventlist/ListSaver.h"

#include <QByteArray>
#include <QString>

class EventList;
class QWidget;

// One quarter note is 1,000 ticks at 120 beats a minute (a tempo of 500,000 microseconds a
// quarter): a tick is half a millisecond, and sequencers open the file at their usual tempo.
inline constexpr int MidiFileTicksPerQuarter = 1000;
inline constexpr int MidiFileTempoUs = 500'000;
inline constexpr int MidiFileTickUs = MidiFileTempoUs / MidiFileTicksPerQuarter;

// The largest number a variable-length quantity of the file holds (four bytes): delta times and
// the length of a sysex event.
inline constexpr qint64 MidiFileMaxVariable = 0x0FFFFFFF;

// The delta time of `ticks` as the file writes it. A gap longer than one delta holds is carried by
// empty text events (meta type 01 of length 0, of no effect) each MidiFileMaxVariable ticks apart,
// so that every later event keeps its time.
QByteArray MidiFileDelta(qint64 ticks);

// Whether the file's sysex event can hold a complete message of `length` bytes from F0 to F7: its
// length field counts the bytes after F0.
constexpr bool MidiFileHoldsSysex(qint64 length)
{
    return length >= 2 && length - 1 <= MidiFileMaxVariable;
}

// The bytes a file event holds for one listed message: the message itself for a channel or system
// common message; empty for what a file cannot hold as it came (data without a status byte, a
// data byte with its top bit set, the undefined system bytes F4, F5, F9 and FD, a lone F7, an F0
// without its sysex, real-time bytes).
QByteArray MidiFileEvent(quint8 Status, quint8 Data1, quint8 Data2);

struct MidiFileCounts {
    qsizetype written = 0;
    qsizetype leftOut = 0;
};

// What the closing box says: how many messages went into the file and how many were left out.
QString MidiFileSummaryText(const MidiFileCounts& counts);

// Saves as a type 0 file with one track the selected rows, or all rows and every complete stored
// sysex message when none is selected, in arrival order at their times. The file is replaced whole
// or not at all; false when the user cancelled or the save failed, which a box owned by `owner`
// explains. `counts` (when given) tells what was written and left out.
bool SaveMidiFile(const EventList& list, const QString& path, QWidget* owner, MidiFileCounts* counts = nullptr,
                  int progressDelayMs = ListSaveProgressDelayMs);

// Saves, then says in a box what went in and what was left out.
void SaveMidiFileAndTell(const EventList& list, const QString& path, QWidget* owner);
