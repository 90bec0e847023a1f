// SPDX-License-Identifier: GPL-3.0-or-later
// A private JACK server (dummy driver) for a test, with the JACK example clients as peers.
#include "tests/support/JackServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

namespace {
// Limits both the wait for a new server's first answer and the wait for a port.
constexpr int StartSeconds = 10;

// One name per test program, used again by each of its servers in turn: JACK reclaims a name whose
// server died without unregistering only when a server of the same name starts, and it keeps no
// more than eight names, so fresh names per run would use the table up.
QString serverName()
{
    return QStringLiteral("monitor-%1").arg(QCoreApplication::applicationName());
}
}

bool JackServer::installed()
{
    return !QStandardPaths::findExecutable("jackd").isEmpty();
}

JackServer::JackServer() : m_name(serverName())
{
    // Kept apart from the value, so that the destructor can unset a variable that was unset
    // instead of leaving it empty.
    m_hadDefault = qEnvironmentVariableIsSet("JACK_DEFAULT_SERVER");
    m_previousDefault = qgetenv("JACK_DEFAULT_SERVER");
    // Clients in this process open without naming a server, and JACK then takes the name from
    // here; it must be set before they open.
    qputenv("JACK_DEFAULT_SERVER", m_name.toUtf8());

    start();
}

void JackServer::start()
{
    auto env = environment();
    env.insert("JACK_NO_AUDIO_RESERVATION", "1");
    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.start("jackd", {"--no-realtime", "-n", m_name, "-d", "dummy"});
    if (!m_server.waitForStarted())
        return;
    const QDeadlineTimer deadline(StartSeconds * 1000);
    // A started process does not answer at once, so jack_lsp is tried until it succeeds. The
    // deadline is checked only between tries, and one try may itself take five seconds. A server
    // that exits early ends the wait.
    while (!deadline.hasExpired() && m_server.state() == QProcess::Running) {
        if (run("jack_lsp", {})) {
            m_running = true;
            return;
        }
        QThread::msleep(50);
    }
}

void JackServer::kill()
{
    m_server.kill();
    // Waits for the exit, because a QProcess cannot be started again while its old process runs.
    m_server.waitForFinished();
    m_running = false;
}

void JackServer::terminate()
{
    m_server.terminate();
    // A frozen server does not act on SIGTERM, so it uses up the five seconds; SIGKILL ends even a
    // stopped process.
    if (!m_server.waitForFinished(5000))
        m_server.kill();
    m_server.waitForFinished();
    m_running = false;
}

void JackServer::freeze()
{
    ::kill(pid_t(m_server.processId()), SIGSTOP);
}

void JackServer::thaw()
{
    ::kill(pid_t(m_server.processId()), SIGCONT);
}

bool JackServer::restart()
{
    if (m_server.state() != QProcess::NotRunning)
        kill();
    start();
    return m_running;
}

JackServer::~JackServer()
{
    // Clients go first, while there is still a server for them to leave, and each has a second to
    // do so before it is killed.
    for (auto& client : m_clients) {
        client->terminate();
        if (!client->waitForFinished(1000))
            client->kill();
        client->waitForFinished();
    }
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished();
    }
    if (m_hadDefault)
        qputenv("JACK_DEFAULT_SERVER", m_previousDefault);
    else
        qunsetenv("JACK_DEFAULT_SERVER");
}

QProcess* JackServer::startClient(const QString& program, const QStringList& arguments)
{
    auto client = std::make_unique<QProcess>();
    client->setProcessEnvironment(environment());
    client->setProcessChannelMode(QProcess::MergedChannels);
    // A pipe would hold the client's output back until it exits.
    if (!QStandardPaths::findExecutable("stdbuf").isEmpty())
        client->start("stdbuf", QStringList{"-oL", program} + arguments);
    else
        client->start(program, arguments);
    // Waits for the process only, not for its ports; waitForPort() does that.
    client->waitForStarted();
    m_clients.push_back(std::move(client));
    // The server keeps ownership. The pointer holds until the server object goes, as a growing
    // vector moves the owners and not the processes.
    return m_clients.back().get();
}

bool JackServer::waitForPort(const QString& port) const
{
    const QDeadlineTimer deadline(StartSeconds * 1000);
    while (!deadline.hasExpired()) {
        // Matches a whole line of jack_lsp, so the port needs its full name, client and port
        // joined by a colon.
        if (ports().contains(port))
            return true;
        QThread::msleep(50);
    }
    return false;
}

bool JackServer::connect(const QString& source, const QString& destination) const
{
    return run("jack_connect", {source, destination});
}

QStringList JackServer::ports() const
{
    QByteArray output;
    // A failed listing gives an empty list, just as a server without ports would.
    if (!run("jack_lsp", {}, &output))
        return {};
    return QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts);
}

QProcessEnvironment JackServer::environment() const
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("JACK_DEFAULT_SERVER", m_name);
    // Keeps a client from starting a server of its own when this one is down.
    env.insert("JACK_NO_START_SERVER", "1");
    return env;
}

bool JackServer::run(const QString& program, const QStringList& arguments, QByteArray* output) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    // Also false when the program could not be started. A frozen server would otherwise hold the
    // test here for good.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
