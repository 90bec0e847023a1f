// SPDX-License-Identifier: GPL-3.0-or-later
// Why the latest settings write failed, so that one box tells of one problem rather than of
// every write it spoils.
#pragma once

#include <QString>

#include <optional>

enum class SettingsFault {
    None,
    // Another holder kept the lock past the short wait, or the lock file cannot be made.
    LockNotTaken,
    // The file is far beyond any this program writes: neither read nor replaced.
    FileTooLarge,
    // Anything else: a folder or a file that cannot be written, a full disk.
    NotStored,
};

// Noted by the store as a write fails; `filePath` names the settings file the fault concerns.
void NoteSettingsFault(SettingsFault fault, const QString& filePath = {});

// Called by the writer around each store: forgets the previous write's fault, then takes the
// outcome (a failure the store did not explain counts as NotStored; success ends the problem).
void BeginSettingsWrite();
void EndSettingsWrite(bool stored);

// The text of the box that tells of the failed write just made: `failureText`, or for a file too
// large to read a text naming it; nothing while the problem a box told of goes on spoiling writes.
std::optional<QString> SettingsFailureBoxText(const QString& failureText);
