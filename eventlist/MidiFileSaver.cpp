// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the listed messages and the stored sysex as a Standard MIDI File at their arrival times.
#include "eventlist/MidiFileSaver.h"

#include "devices/MidiMessageLength.h"
#include "eventlist/EventList.h"
#include "eventlist/SaveRun.h"

#include <QLocale>
#include <QMessageBox>

#include <algorithm>
#include <limits>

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

// One message of the file: its time on the time line and the event's bytes after the delta time.
struct Timed {
    qint64 timeUs;
    QByteArray event;
};

// A complete message F0 ... F7 as a file's sysex event; empty for any other.
QByteArray SysexEvent(const SysexSnapshot& sysex, const SysexSnapshot::Message& message)
{
    const char* bytes = sysex.bytes.constData() + message.offset;
    if (!message.complete || !MidiFileHoldsSysex(message.length) || quint8(bytes[0]) != 0xF0)
        return {};
    QByteArray event(1, char(0xF0));
    appendVariable(event, quint32(message.length - 1));
    event.append(bytes + 1, message.length - 1);
    return event;
}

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
    const SysexSnapshot sysex = run.everything() ? list.takeSysex() : SysexSnapshot{};
    run.addItems(qsizetype(sysex.messages.size()));
    if (!run.open(QStringLiteral("Save As MIDI File"), QStringLiteral("Saving the MIDI file..."), progressDelayMs))
        return false;

    QByteArray track;
    // The tempo the ticks are counted in.
    track.append("\x00\xFF\x51\x03", 4);
    appendBigEndian(track, MidiFileTempoUs, 3);
    MidiFileCounts written;
    // The file starts where the clock started for the first of what it holds: at Run, or at Clear
    // with no sysex kept from before it. Every time is on one line, so runs and sysex keep their order.
    const MessageStore& rows = list.Messages();
    const qsizetype firstRow = run.firstOrdinal();
    qint64 originUs = firstRow >= 0 ? rows.ClockStartAt(firstRow) : sysex.clockStartUs;
    if (!sysex.messages.empty())
        originUs = std::min(originUs, sysex.clockStartUs);
    qint64 lastTick = 0;
    const auto put = [&](const Timed& message) {
        if (message.event.isEmpty()) {
            ++written.leftOut;
            return;
        }
        // Rounded to the nearest tick; never before the message ahead of it, as a file cannot go back.
        const qint64 tick = std::max(lastTick, (message.timeUs - originUs + MidiFileTickUs / 2) / MidiFileTickUs);
        track.append(MidiFileDelta(tick - lastTick));
        lastTick = tick;
        track.append(message.event);
        ++written.written;
    };

    auto nextSysex = sysex.messages.begin();
    // Puts the sysex messages not put yet that came no later than `timeUs`; answers how many.
    const auto putSysexUntil = [&](qint64 timeUs) {
        qsizetype putCount = 0;
        for (; nextSysex != sysex.messages.end() && nextSysex->lineTimeUs <= timeUs; ++nextSysex, ++putCount)
            put({nextSysex->lineTimeUs, SysexEvent(sysex, *nextSysex)});
        return putCount;
    };
    const bool allRows = run.forEachRow([&](qsizetype ordinal) {
        const qint64 timeUs = rows.LineTimeAt(ordinal);
        const qsizetype sysexPut = putSysexUntil(timeUs);
        const StoredMessage message = rows.At(ordinal);
        put({timeUs, MidiFileEvent(message.Status, message.Data1, message.Data2)});
        return sysexPut + 1;
    });
    if (!allRows)
        return false;
    putSysexUntil(std::numeric_limits<qint64>::max());
    track.append("\x00\xFF\x2F\x00", 4);

    QByteArray header("MThd", 4);
    appendBigEndian(header, 6, 4);
    appendBigEndian(header, 0, 2); // one track
    appendBigEndian(header, 1, 2);
    appendBigEndian(header, MidiFileTicksPerQuarter, 2);
    header.append("MTrk", 4);
    appendBigEndian(header, quint32(track.size()), 4);
    if (!run.write(header) || !run.write(track) || !run.commit())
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
