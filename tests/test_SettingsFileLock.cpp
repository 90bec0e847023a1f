// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's lock against QLockFile, which QSettings writers take on the same file: each
// sees the other's lock, with its holder, and a lock left by a dead process is taken over.
#include "settings/SettingsFileLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SettingsFileLockTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.conf.lock"));
};

TEST_F(SettingsFileLockTest, QLockFileSeesTheLockAndItsLiveHolderUntilItIsReleased)
{
    {
        SettingsFileLock lock(path);
        ASSERT_TRUE(lock.tryLock(0));
        QLockFile other(path);
        EXPECT_FALSE(other.tryLock(50)) << "held by a live process";
        qint64 pid = 0;
        QString host;
        QString program;
        ASSERT_TRUE(other.getLockInfo(&pid, &host, &program));
        EXPECT_EQ(pid, QCoreApplication::applicationPid());
        EXPECT_EQ(host, QSysInfo::machineHostName());
        // QLockFile takes a lock whose program is not the one running under that process id as
        // stale.
        EXPECT_EQ(program, QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName());
    }
    EXPECT_FALSE(QFile::exists(path));
    QLockFile other(path);
    EXPECT_TRUE(other.tryLock(0));
}

TEST_F(SettingsFileLockTest, WaitsForAQLockFileHolder)
{
    QLockFile other(path);
    ASSERT_TRUE(other.tryLock(0));
    {
        SettingsFileLock lock(path);
        EXPECT_FALSE(lock.tryLock(50));
    }
    EXPECT_TRUE(QFile::exists(path)) << "a lock not taken is not removed";
    other.unlock();
    SettingsFileLock lock(path);
    EXPECT_TRUE(lock.tryLock(0));
}

TEST_F(SettingsFileLockTest, TakesOverALockWhoseHolderDied)
{
    QProcess ended;
    ended.start(QStringLiteral("sleep"), {QStringLiteral("0.1")});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 deadPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());

    QByteArray holder;
    {
        SettingsFileLock first(path);
        ASSERT_TRUE(first.tryLock(0));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        holder = file.readAll();
    }
    // The same lock left behind by a process that is gone, as after a crash.
    QList<QByteArray> lines = holder.split('\n');
    lines[0] = QByteArray::number(deadPid);
    QFile left(path);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    ASSERT_GT(left.write(lines.join('\n')), 0);
    left.close();

    SettingsFileLock lock(path);
    EXPECT_TRUE(lock.tryLock(1000));
}

} // namespace
