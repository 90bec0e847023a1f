// SPDX-License-Identifier: GPL-3.0-or-later
// What the windows say about saving: a copy too large for the clipboard, and a save that failed.
#include "widgets/SavePrompts.h"

#include "widgets/ErrorBox.h"

#include <QMessageBox>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

bool OfferToSaveInstead(QWidget* parent, const QString& question)
{
    return QMessageBox::question(parent, QStringLiteral("Copy"), question, QMessageBox::Save | QMessageBox::Cancel,
                                 QMessageBox::Save)
        == QMessageBox::Save;
}

void ShowSaveFailure(QWidget* owner, const QString& path, const QString& reason)
{
    ShowErrorBox(owner, QStringLiteral("Cannot save \"%1\": %2").arg(path, reason), ErrorBoxIcon::Error);
}

bool WriteWhole(QFileDevice& file, const QByteArray& bytes)
{
    return file.write(bytes) == bytes.size();
}

QString WriteFailureReason(const QFileDevice& file)
{
    const int systemError = errno;
    const QString reason = file.errorString();
    // QIODevice's text for an error that came without one.
    if (reason != QLatin1String("Unknown error") || systemError == 0)
        return reason;
    return QString::fromLocal8Bit(std::strerror(systemError));
}

void FailSave(QSaveFile& file, QWidget* owner, const QString& path, const QString& reason)
{
    // A save file removes its temporary file only when it is committed or destroyed; committed
    // after cancelWriting, it removes it and keeps the old file.
    if (file.isOpen()) {
        file.cancelWriting();
        file.commit();
    }
    ShowSaveFailure(owner, path, reason);
}
