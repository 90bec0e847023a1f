// SPDX-License-Identifier: GPL-3.0-or-later
// A JACK client of the test's own with many MIDI ports, which also watches the server: how many
// clients register while it is open, and what a port is connected to.
#include "tests/support/JackPortBank.h"

#include <jack/jack.h>

JackPortBank::JackPortBank(const QString& clientName, int portsPerDirection)
{
    m_client = jack_client_open(clientName.toUtf8().constData(), JackNoStartServer, nullptr);
    if (!m_client)
        return;
    jack_set_client_registration_callback(m_client, &JackPortBank::onRegistration, this);
    for (int i = 0; i < portsPerDirection; ++i) {
        jack_port_register(m_client, QByteArray("in-" + QByteArray::number(i)).constData(), JACK_DEFAULT_MIDI_TYPE,
                           JackPortIsInput, 0);
        jack_port_register(m_client, QByteArray("out-" + QByteArray::number(i)).constData(), JACK_DEFAULT_MIDI_TYPE,
                           JackPortIsOutput, 0);
    }
    if (jack_activate(m_client) != 0) {
        jack_client_close(m_client);
        m_client = nullptr;
    }
}

JackPortBank::~JackPortBank()
{
    if (m_client)
        jack_client_close(m_client);
}

QStringList JackPortBank::connectionsOf(const QString& port) const
{
    QStringList connected;
    jack_port_t* found = m_client ? jack_port_by_name(m_client, port.toUtf8().constData()) : nullptr;
    if (!found)
        return connected;
    const char** names = jack_port_get_all_connections(m_client, found);
    for (const char** name = names; name && *name; ++name)
        connected.append(QString::fromUtf8(*name));
    jack_free(names);
    return connected;
}

void JackPortBank::onRegistration(const char*, int registered, void* self)
{
    if (registered)
        ++static_cast<JackPortBank*>(self)->m_registrations;
}
