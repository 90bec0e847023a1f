// SPDX-License-Identifier: GPL-3.0-or-later
// What the windows say about saving: a copy too large for the clipboard, and a save that failed.
#pragma once

#include <QString>

class QByteArray;
class QFileDevice;
class QSaveFile;
class QWidget;

// Asks, in a "Copy" box with Save and Cancel, whether to save to a file instead; true for Save.
bool OfferToSaveInstead(QWidget* parent, const QString& question);

// The error box of a file that could not be written: "Cannot save "path": reason".
void ShowSaveFailure(QWidget* owner, const QString& path, const QString& reason);

// Writes all of `bytes`, true only then: a full disk fills the file to its last block and Qt
// answers with the shorter count, not an error.
bool WriteWhole(QFileDevice& file, const QByteArray& bytes);

// Why the call on `file` that just failed failed, in words: the file's own reason, or the
// system's where Qt has none (a short write to a full disk says only "Unknown error").
QString WriteFailureReason(const QFileDevice& file);

// Ends a save that failed: its temporary file is removed and the earlier file left as it was,
// before the box naming `reason` shows (a box left open must not keep a full disk full).
void FailSave(QSaveFile& file, QWidget* owner, const QString& path, const QString& reason);
