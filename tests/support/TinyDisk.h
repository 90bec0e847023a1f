// SPDX-License-Identifier: GPL-3.0-or-later
// A file system of a few kilobytes of the test's own, to fill up: a tmpfs mounted in a mount
// namespace private to the calling thread, so that nothing outside the test sees it.
#pragma once

#include <QString>
#include <QTemporaryDir>

class TinyDisk {
public:
    explicit TinyDisk(int kilobytes);
    ~TinyDisk();
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;

    // False where this process may not mount (not root); `why` then says so.
    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
    QString m_why;
};
