// SPDX-License-Identifier: GPL-3.0-or-later
// The lock a settings write holds while it reads, edits and replaces the settings file.
#pragma once

#include <QLockFile>
#include <QString>

#include <optional>

// The lock file QSettings takes for the same file, in the form QLockFile writes it, so that both
// kinds of writer take turns and either can tell a lock left by a process that died. An untaken
// lock is created without flushing it to disk: it matters only while its holder runs, and the
// flush cost every settings write about a millisecond (several on a busy disk). A lock already
// there is waited for through QLockFile, which also clears stale ones.
class SettingsFileLock {
public:
    explicit SettingsFileLock(QString lockFilePath);
    ~SettingsFileLock();
    SettingsFileLock(const SettingsFileLock&) = delete;
    SettingsFileLock& operator=(const SettingsFileLock&) = delete;

    // Whether the lock is now held; waits up to `timeoutMilliseconds` for another holder.
    bool tryLock(int timeoutMilliseconds);

private:
    bool createUntaken();

    QString m_path;
    int m_descriptor = -1;
    std::optional<QLockFile> m_waited;
};
