// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the listed messages and the stored sysex as a Standard MIDI File at their arrival times.
#include "eventlist/MidiFileSaver.h"

#include "midi/DI_ZAVI_Vurezed.h"
#include "eventlist/EventList.h"
#include "sysex/SysexIndex.h"
#include "eventlist/SaveProgress.h"
#include "widgets/SavePrompts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QSaveFile>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr qint64 SliceMs = 20;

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

// The bytes of one kind of message that a listed row stands for, with its status byte.
int KindLength(quint8 Status)
{
    if (Status < 0xF0)
        return (Status & 0xE0) == 0xC0 ? 2 : 3;
    if (Status == 0xF1 || Status == 0xF3)
        return 2;
    return Status == 0xF2 ? 3 : 1;
}

bool Undefined(quint8 Status)
{
    return Status == 0xF4 || Status == 0xF5 || Status == 0xF9 || Status == 0xFD;
}

// One message of the file: its time and the event's bytes after the delta time.
struct Timed {
    qint64 timeUs;
    QByteArray event;
};

// The stored sysex as the save began: the store may be emptied or refilled while the save runs.
struct SysexSnapshot {
    QByteArray bytes;
    std::vector<qint64> times;
    SysexIndex index;
};

SysexSnapshot TakeSysex()
{
    SysexSnapshot snapshot;
    if (!MIDI)
        return snapshot;
    snapshot.bytes = QByteArray(MIDI->SysexData.data(), qsizetype(MIDI->SysexData.size()));
    snapshot.index.extend(snapshot.bytes.constData(), snapshot.bytes.size(), MIDI->SysexCuts);
    for (qsizetype message = 0; message < snapshot.index.messageCount(); ++message)
        snapshot.times.push_back(MIDI->SysexTimeAt(snapshot.index.offsetOf(message)));
    return snapshot;
}

// A complete message F0 ... F7 as a file's sysex event; empty for any other.
QByteArray SysexEvent(const SysexSnapshot& sysex, qsizetype message)
{
    const qsizetype length = sysex.index.lengthOf(message);
    const char* bytes = sysex.bytes.constData() + sysex.index.offsetOf(message);
    if (!sysex.index.isComplete(message) || length < 2 || quint8(bytes[0]) != 0xF0)
        return {};
    QByteArray event(1, char(0xF0));
    appendVariable(event, quint32(length - 1));
    event.append(bytes + 1, length - 1);
    return event;
}

} // namespace

QByteArray MidiFileEvent(quint8 Status, quint8 Data1, quint8 Data2)
{
    // Real-time bytes are left out: FF would read as a meta event, and a clock or active sensing
    // means nothing in a file that a sequencer plays at its own tempo.
    if (Status < 0x80 || Status == 0xF0 || Status == 0xF7 || Status >= 0xF8 || Undefined(Status))
        return {};
    const int length = KindLength(Status);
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
                               "status byte, undefined system bytes, incomplete sysex).")
                    .arg(english.toString(counts.leftOut));
    return text;
}

bool SaveMidiFile(const EventList& list, const QString& path, QWidget* owner, MidiFileCounts* counts, int progressDelayMs)
{
    // Rows never change once listed, so the ordinals below stand for the list as it is now.
    const QPointer<const EventList> alive(&list);
    const quint64 generation = list.Generation();
    const bool everything = list.Selected().IsEmpty();
    std::vector<OrdinalRange> ranges = everything ? std::vector<OrdinalRange>{{0, list.RowCount() - 1}}
                                                  : list.Selected().RangesNewestFirst();
    std::reverse(ranges.begin(), ranges.end());
    const SysexSnapshot sysex = everything ? TakeSysex() : SysexSnapshot{};
    qsizetype total = sysex.index.messageCount();
    for (const OrdinalRange& range : ranges)
        total += range.Last - range.First + 1;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        FailSave(file, owner, path, WriteFailureReason(file));
        return false;
    }

    SaveProgress progress(QStringLiteral("Saving the MIDI file..."), QStringLiteral("Save As MIDI File"), owner, progressDelayMs);
    const auto fail = [&](const QString& reason) {
        // Closed for good first: still due or open, it would show over the box and take its input.
        progress.cancel();
        FailSave(file, owner, path, reason);
        return false;
    };

    QByteArray track;
    // The tempo the ticks are counted in.
    track.append("\x00\xFF\x51\x03", 4);
    appendBigEndian(track, MidiFileTempoUs, 3);
    MidiFileCounts written;
    qint64 lastTick = 0;
    const auto put = [&](const Timed& message) {
        if (message.event.isEmpty()) {
            ++written.leftOut;
            return;
        }
        // Rounded to the nearest tick; never before the message ahead of it, as a file cannot go back.
        const qint64 tick = std::max(lastTick, (message.timeUs + MidiFileTickUs / 2) / MidiFileTickUs);
        appendVariable(track, quint32(std::min<qint64>(tick - lastTick, 0x0FFFFFFF)));
        lastTick = tick;
        track.append(message.event);
        ++written.written;
    };

    QElapsedTimer slice;
    slice.start();
    qsizetype done = 0;
    qsizetype nextSysex = 0;
    const auto putSysexUntil = [&](qint64 timeUs) {
        for (; nextSysex < sysex.index.messageCount() && sysex.times[size_t(nextSysex)] <= timeUs; ++nextSysex, ++done)
            put({sysex.times[size_t(nextSysex)], SysexEvent(sysex, nextSysex)});
    };
    for (const OrdinalRange& range : ranges) {
        for (qsizetype ordinal = range.First; ordinal <= range.Last; ++ordinal) {
            const qint64 timeUs = list.Messages().TimeAt(ordinal);
            putSysexUntil(timeUs);
            const StoredMessage message = list.Messages().At(ordinal);
            put({timeUs, MidiFileEvent(message.Status, message.Data1, message.Data2)});
            if ((++done & 1023) != 0 || slice.elapsed() < SliceMs)
                continue;
            // Modal once shown, the dialog lets input be handled as it updates; before that only
            // the monitor's own notifications are, so that no click reaches the list meanwhile.
            progress.setDone(done, total);
            if (!progress.isVisible())
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (progress.wasCanceled()) {
                file.cancelWriting();
                return false;
            }
            if (!alive || alive->Generation() != generation)
                return fail(QStringLiteral("the list was cleared while it was being saved"));
            slice.restart();
        }
    }
    putSysexUntil(std::numeric_limits<qint64>::max());
    track.append("\x00\xFF\x2F\x00", 4);

    QByteArray header("MThd", 4);
    appendBigEndian(header, 6, 4);
    appendBigEndian(header, 0, 2); // one track
    appendBigEndian(header, 1, 2);
    appendBigEndian(header, MidiFileTicksPerQuarter, 2);
    header.append("MTrk", 4);
    appendBigEndian(header, quint32(track.size()), 4);
    if (!WriteWhole(file, header) || !WriteWhole(file, track) || !file.commit())
        return fail(WriteFailureReason(file));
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
