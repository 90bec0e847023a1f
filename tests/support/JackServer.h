// SPDX-License-Identifier: GPL-3.0-or-later
// A private JACK server (dummy driver) for a test, with the JACK example clients as peers.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class JackServer {
public:
    static bool installed();

    // Starts the server under a name of its own and points this process's JACK clients at it.
    JackServer();
    // Stops the clients it started, then the server, each by its PID.
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    bool running() const { return m_running; }
    // Kills the server at once (SIGKILL), as a crash would; its clients are left to notice.
    void kill();
    // Stops the server as a user would (SIGTERM) and waits until it has gone.
    void terminate();
    // Freezes the server (SIGSTOP), as a debugger or a swapped-out machine would, and thaws it
    // again (SIGCONT): meanwhile it answers no client.
    void freeze();
    void thaw();
    // Starts a new server under the same name after kill(); true when it answers.
    bool restart();
    QString name() const { return m_name; }

    // Starts a client program against this server; its output is kept, line-buffered.
    QProcess* startClient(const QString& program, const QStringList& arguments);
    // Waits until the port exists; false after a few seconds.
    bool waitForPort(const QString& port) const;
    bool connect(const QString& source, const QString& destination) const;
    QStringList ports() const;

private:
    void start();
    QProcessEnvironment environment() const;
    bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) const;

    QString m_name;
    QProcess m_server;
    std::vector<std::unique_ptr<QProcess>> m_clients;
    QByteArray m_previousDefault;
    bool m_hadDefault = false;
    bool m_running = false;
};
