// SPDX-License-Identifier: GPL-3.0-or-later
// How often the JACK server found a client late (an xrun it blamed on that client), read from the
// server's log: JACK tells every client of every xrun, but names the late one only there.
#include "bench/LateClients.h"

#include <QRegularExpression>

LateClients::LateClients(const QString& serverLog) : m_log(serverLog)
{
    if (!m_log.open(QIODevice::ReadOnly))
        return;
    // Only what happens from now on counts.
    m_log.seek(m_log.size());
}

void LateClients::update()
{
    // "JackEngine::XRun: client = NAME was not finished, state = Triggered" and
    // "JackEngine::XRun: client NAME finished after current callback".
    static const QRegularExpression late(QStringLiteral("XRun: client (?:= )?(.+?) (?:was not finished|finished after)"));
    if (!m_log.isOpen())
        return;
    m_pending += m_log.readAll();
    const qsizetype end = m_pending.lastIndexOf('\n');
    if (end < 0)
        return;
    for (const QByteArray& line : m_pending.left(end).split('\n')) {
        const QRegularExpressionMatch match = late.match(QString::fromUtf8(line));
        if (match.hasMatch())
            ++m_counts[match.captured(1)];
    }
    m_pending.remove(0, end + 1);
}
