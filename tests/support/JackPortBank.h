// SPDX-License-Identifier: GPL-3.0-or-later
// A JACK client of the test's own with many MIDI ports, which also watches the server: how many
// clients register while it is open, and what a port is connected to.
#pragma once

#include <QString>
#include <QStringList>

#include <jack/types.h>

#include <atomic>

class JackPortBank {
public:
    // `portsPerDirection` MIDI inputs and as many outputs, on the server JACK_DEFAULT_SERVER names.
    JackPortBank(const QString& clientName, int portsPerDirection);
    ~JackPortBank();
    JackPortBank(const JackPortBank&) = delete;
    JackPortBank& operator=(const JackPortBank&) = delete;

    bool ready() const { return m_client != nullptr; }
    // Clients other than this one that registered since it was opened (JACK reports it late:
    // wait a moment after the deed before asking).
    int registrations() const { return m_registrations.load(); }
    QStringList connectionsOf(const QString& port) const;

private:
    static void onRegistration(const char* name, int registered, void* self);

    jack_client_t* m_client = nullptr;
    std::atomic<int> m_registrations{0};
};
