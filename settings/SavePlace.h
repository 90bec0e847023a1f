// SPDX-License-Identifier: GPL-3.0-or-later
// Where a save dialog opens: the folder of the last save, and a name that tells when it was made.
#pragma once

#include <QDateTime>
#include <QString>

// The folder the last save went to, while it exists; the user's documents folder before any.
QString SaveFolder();

// `stem` with the date and time, in the save folder and without a suffix, so that the dialog's
// file type adds its own: for instance "<folder>/MIDI list 2026-12-16 17-03-05".
QString SuggestedSavePath(const QString& stem, const QDateTime& now = QDateTime::currentDateTime());

// Remembers the folder of `savedPath` for the next save dialog; a failure to store it is silent,
// as nothing the user saved depends on it.
void RememberSaveFolder(const QString& savedPath);
