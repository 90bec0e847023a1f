// SPDX-License-Identifier: GPL-3.0-or-later
// Suggests a save dialog's folder and file name, and stores the folder of each save.
#include "settings/SavePlace.h"

#include "settings/RegUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString SaveFolder()
{
    const QString remembered = ReadTextSetting(SaveFolderValueName);
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString SuggestedSavePath(const QString& stem, const QDateTime& now)
{
    // No colons (refused on Windows) and no dots (which a dialog would take for a suffix).
    return QDir(SaveFolder()).filePath(stem + u' ' + now.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")));
}

void RememberSaveFolder(const QString& savedPath)
{
    WriteTextSetting(SaveFolderValueName, QFileInfo(savedPath).absolutePath());
}
