// SPDX-License-Identifier: GPL-3.0-or-later
// Mounts a tiny tmpfs over a temporary folder, in a mount namespace of the calling thread alone.
#include "tests/support/TinyDisk.h"

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>

namespace {

QString systemError(const char* call)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(call), QString::fromLocal8Bit(std::strerror(errno)));
}

// Once per thread: later mounts and unmounts stay in its own namespace, away from the machine's.
bool ownMountNamespace(QString& why)
{
    static thread_local bool own = false;
    if (own)
        return true;
    if (::unshare(CLONE_NEWNS) != 0) {
        why = systemError("unshare(CLONE_NEWNS)");
        return false;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = systemError("mount --make-rprivate /");
        return false;
    }
    own = true;
    return true;
}

}

TinyDisk::TinyDisk(int kilobytes)
{
    if (!ownMountNamespace(m_why))
        return;
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
    const QByteArray target = m_folder.path().toLocal8Bit();
    m_mounted = ::mount("tmpfs", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
    if (!m_mounted)
        m_why = systemError("mount -t tmpfs");
}

TinyDisk::~TinyDisk()
{
    if (m_mounted)
        ::umount(m_folder.path().toLocal8Bit().constData());
}
