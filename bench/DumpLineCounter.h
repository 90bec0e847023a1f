// SPDX-License-Identifier: GPL-3.0-or-later
// Counts the lines of a MIDI dumper's output (jack_midi_dump, aseqdump) that hold a marker, as they come.
#pragma once

#include <QByteArray>
#include <QProcess>

#include <utility>

class DumpLineCounter {
public:
    DumpLineCounter(QProcess& dump, QByteArray marker) : m_dump(dump), m_marker(std::move(marker)) {}

    // Whole lines read so far that hold the marker; a line still being written waits for its end.
    long count()
    {
        m_pending += m_dump.readAllStandardOutput();
        const qsizetype end = m_pending.lastIndexOf('\n');
        if (end >= 0) {
            m_lines += m_pending.left(end + 1).count(m_marker);
            m_pending.remove(0, end + 1);
        }
        return m_lines;
    }

private:
    QProcess& m_dump;
    QByteArray m_marker;
    QByteArray m_pending;
    long m_lines = 0;
};
