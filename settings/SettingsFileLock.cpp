// SPDX-License-Identifier: GPL-3.0-or-later
// Creates the lock file exclusively and names its holder in it, the way QLockFile does.
#include "settings/SettingsFileLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The holder as QLockFile names it, one line each: process id, program file name, host name,
// machine id and boot id. A reader finding the process gone on this host takes the lock as stale.
QByteArray holderLines()
{
    const QString programName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + programName.toUtf8() + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
        + QSysInfo::bootUniqueId() + '\n';
}

} // namespace

SettingsFileLock::SettingsFileLock(QString lockFilePath) : m_path(std::move(lockFilePath)) {}

SettingsFileLock::~SettingsFileLock()
{
    if (m_descriptor < 0)
        return;
    QFile::remove(m_path);
    ::close(m_descriptor);
}

bool SettingsFileLock::tryLock(int timeoutMilliseconds)
{
    if (createUntaken())
        return true;
    m_waited.emplace(m_path);
    return m_waited->tryLock(timeoutMilliseconds);
}

bool SettingsFileLock::createUntaken()
{
    const QByteArray path = QFile::encodeName(m_path);
    const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return false;
    // The same for the whole life of the process.
    static const QByteArray lines = holderLines();
    // Held for as long as the file is open, as QLockFile holds it: a stale-lock check elsewhere
    // cannot remove the file under a live holder.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0
        || ::write(descriptor, lines.constData(), size_t(lines.size())) != lines.size()) {
        ::unlink(path.constData());
        ::close(descriptor);
        return false;
    }
    m_descriptor = descriptor;
    return true;
}
