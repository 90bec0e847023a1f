// SPDX-License-Identifier: GPL-3.0-or-later
// What the windows say about saving: a copy too large for the clipboard, and a save that failed.
#include "widgets/SavePrompts.h"

#include "widgets/ErrorBox.h"

#include <QMessageBox>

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
