// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the listed messages and the stored sysex as a Standard MIDI File at their arrival times.
#include "eventlist/MidiFileSaver.h"

#include "devices/MidiMessageLength.h"
#include "eventlist/EventList.h"
#include "eventlist/SaveRun.h"
#include "eventlist/SysexMessages.h"

#include <QLocale>
#include <QMessageBox>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace {

void appendVariable(QByteArray& out, quint32 value)
{
    char bytes[5];
    int count = 0;
    bytes[4 - count++] = char(value & 0x7F);
    while ((value >>= 7) != 0)
        bytes[4 - count++] = char((value & 0x7F) | 0x80);
    out.append(bytes + 5 - count, count);
}

void appendBigEndian(QByteArray& out, quint32 value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

bool Undefined(quint8 Status)
{
    return Status == 0xF4 || Status == 0xF5 || Status == 0xF9 || Status == 0xFD;
}

// Where the track's length stands in the file: after the file's header and the track's name.
constexpr qint64 TrackLengthAt = 18;

// The most the save holds before it writes to the file, and the longest piece of the store it reads
// at once between looks at the progress.
constexpr qsizetype HeldBytes = 64 * 1024;

} // namespace

QByteArray MidiFileDelta(qint64 ticks)
{
    QByteArray delta;
    for (; ticks > MidiFileMaxVariable; ticks -= MidiFileMaxVariable) {
        appendVariable(delta, quint32(MidiFileMaxVariable));
        delta.append("\xFF\x01\x00", 3);
    }
    appendVariable(delta, quint32(ticks));
    return delta;
}

QByteArray MidiFileEvent(quint8 Status, quint8 Data1, quint8 Data2)
{
    // Real-time bytes are left out: FF would read as a meta event, and a clock or active sensing
    // means nothing in a file that a sequencer plays at its own tempo.
    if (Status < 0x80 || Status == 0xF0 || Status == 0xF7 || Status >= 0xF8 || Undefined(Status))
        return {};
    const int length = int(MidiMessageLength(Status));
    const quint8 data[2] = {Data1, Data2};
    for (int i = 0; i + 1 < length; ++i)
        if (data[i] >= 0x80)
            return {};
    // System common messages go in as they came, as channel messages do (no running status), the
    // way common readers and writers keep them.
    QByteArray event;
    event.append(char(Status));
    for (int i = 0; i + 1 < length; ++i)
        event.append(char(data[i]));
    return event;
}

QString MidiFileSummaryText(const MidiFileCounts& counts)
{
    const QLocale english(QLocale::English);
    QString text = counts.written == 1 ? QStringLiteral("1 message saved.")
                                       : QStringLiteral("%1 messages saved.").arg(english.toString(counts.written));
    if (counts.leftOut > 0)
        text += QStringLiteral(" %1 left out that a MIDI file cannot hold as they came (real-time bytes, data without a "
                               "status byte, undefined system bytes, incomplete sysex, sysex over 256 MiB).")
                    .arg(english.toString(counts.leftOut));
    return text;
}

bool SaveMidiFile(const EventList& list, const QString& path, QWidget* owner, MidiFileCounts* counts, int progressDelayMs)
{
    SaveRun run(list, SaveRun::Order::OldestFirst, path, owner);
    const std::unique_ptr<SysexSource> sysex = run.everything() ? list.openSysex() : nullptr;
    const bool anySysex = sysex && sysex->length() > 0;
    std::optional<SysexMessages> stored;
    if (anySysex) {
        stored.emplace(*sysex);
        // The progress counts a row as one and a sysex message as its bytes.
        run.addItems(sysex->length());
        // Once the last stored message is in the file the store is no longer read.
        run.alsoNeeds([&] { return stored->atEnd() || sysex->intact(); },
                      QStringLiteral("the sysex store was cleared while it was being saved"));
    }
    if (!run.open(QStringLiteral("Save As MIDI File"), QStringLiteral("Saving the MIDI file..."), progressDelayMs))
        return false;

    // The file is written as it goes: the track's length is filled in at the end.
    QByteArray held("MThd", 4);
    appendBigEndian(held, 6, 4);
    appendBigEndian(held, 0, 2); // one track
    appendBigEndian(held, 1, 2);
    appendBigEndian(held, MidiFileTicksPerQuarter, 2);
    held.append("MTrk\0\0\0\0", 8);
    qint64 trackLength = -TrackLengthAt - 4;
    const auto handOn = [&] {
        trackLength += held.size();
        const bool written = run.write(held);
        held.clear();
        return written;
    };
    // The tempo the ticks are counted in.
    held.append("\x00\xFF\x51\x03", 4);
    appendBigEndian(held, MidiFileTempoUs, 3);
    MidiFileCounts written;
    // The file starts where the clock started for the first of what it holds: at Run, or at Clear
    // with no sysex kept from before it. Every time is on one line, so runs and sysex keep their order.
    const MessageStore& rows = list.Messages();
    const qsizetype firstRow = run.firstOrdinal();
    qint64 originUs = firstRow >= 0 ? rows.ClockStartAt(firstRow) : anySysex ? sysex->clockStartUs() : 0;
    if (anySysex)
        originUs = std::min(originUs, sysex->clockStartUs());
    qint64 lastTick = 0;
    // Puts the delta time of a message at `timeUs`, and counts the message as written. Rounded to the
    // nearest tick; never before the message ahead of it, as a file cannot go back.
    const auto putTime = [&](qint64 timeUs) {
        const qint64 tick = std::max(lastTick, (timeUs - originUs + MidiFileTickUs / 2) / MidiFileTickUs);
        held.append(MidiFileDelta(tick - lastTick));
        lastTick = tick;
        ++written.written;
    };

    // A complete message F0 ... F7 goes in as a file's sysex event, its bytes read from the store a
    // piece at a time between looks at the progress; any other is left out. False when the save stopped.
    const auto putSysex = [&](qint64 timeUs, const SysexMessages::Message& message) {
        if (!message.complete || !MidiFileHoldsSysex(message.length)) {
            ++written.leftOut;
            return run.step(message.length);
        }
        putTime(timeUs);
        held.append(char(0xF0));
        appendVariable(held, quint32(message.length - 1));
        for (qsizetype at = message.offset + 1, end = message.offset + message.length; at < end;) {
            // Read again after each step: the step may have let the store be emptied.
            qsizetype count = std::min(end - at, HeldBytes);
            const char* bytes = sysex->piece(at, count);
            held.append(bytes, count);
            if ((held.size() >= HeldBytes && !handOn()) || !run.step(count))
                return false;
            at += count;
        }
        return run.step(1);
    };
    // Puts the sysex messages not put yet that came no later than `timeUs`; false when the save stopped.
    const auto putSysexUntil = [&](qint64 timeUs) {
        while (stored && !stored->atEnd() && stored->nextTimeUs() <= timeUs) {
            const qint64 messageUs = stored->nextTimeUs();
            if (!putSysex(messageUs, stored->take()))
                return false;
        }
        return true;
    };
    const bool allRows = run.forEachRow([&](qsizetype ordinal) {
        const qint64 timeUs = rows.LineTimeAt(ordinal);
        if (!putSysexUntil(timeUs))
            return qsizetype(0);
        const StoredMessage message = rows.At(ordinal);
        const QByteArray event = MidiFileEvent(message.Status, message.Data1, message.Data2);
        if (event.isEmpty()) {
            ++written.leftOut;
        } else {
            putTime(timeUs);
            held.append(event);
        }
        return qsizetype(1);
    }, handOn);
    if (!allRows || !putSysexUntil(std::numeric_limits<qint64>::max()))
        return false;
    held.append("\x00\xFF\x2F\x00", 4);
    if (!handOn())
        return false;
    QByteArray length;
    appendBigEndian(length, quint32(trackLength), 4);
    if (!run.writeAt(TrackLengthAt, length) || !run.commit())
        return false;
    if (counts)
        *counts = written;
    return true;
}

void SaveMidiFileAndTell(const EventList& list, const QString& path, QWidget* owner)
{
    MidiFileCounts counts;
    if (SaveMidiFile(list, path, owner, &counts))
        QMessageBox::information(owner, QStringLiteral("Save As MIDI File"), MidiFileSummaryText(counts));
}
