// SPDX-License-Identifier: GPL-3.0-or-later
// How often the JACK server found a client late (an xrun it blamed on that client), read from the
// server's log: JACK tells every client of every xrun, but names the late one only there.
#pragma once

#include <QFile>
#include <QHash>
#include <QString>

class LateClients {
public:
    explicit LateClients(const QString& serverLog);

    // Reads what the server logged since the last call; counts stay per client name.
    void update();
    long count(const QString& client) const { return m_counts.value(client); }

private:
    QFile m_log;
    QByteArray m_pending;
    QHash<QString, long> m_counts;
};
