// SPDX-License-Identifier: GPL-3.0-or-later
// What the windows say about saving: a copy too large for the clipboard, and a save that failed.
#pragma once

#include <QString>

class QWidget;

// Asks, in a "Copy" box with Save and Cancel, whether to save to a file instead; true for Save.
bool OfferToSaveInstead(QWidget* parent, const QString& question);

// The error box of a file that could not be written: "Cannot save "path": reason".
void ShowSaveFailure(QWidget* owner, const QString& path, const QString& reason);
