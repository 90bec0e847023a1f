// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the event list to a file: tab-separated text or CSV, the rows as Copy gives them.
#pragma once

#include <QString>

class EventList;
class QWidget;

enum class ListFileFormat { TabSeparated, Csv };

// After this long a save shows a progress dialog with Cancel.
inline constexpr int ListSaveProgressDelayMs = 500;

// Saves the selected rows, or all rows when none is selected, newest first and as they were when
// the save began, with a header line of the shown columns. The file is replaced whole or not at
// all; false when the user cancelled or the save failed, which a box owned by `owner` explains.
bool SaveList(const EventList& list, const QString& path, ListFileFormat format, QWidget* owner,
              int progressDelayMs = ListSaveProgressDelayMs);

// Asks for a file, whose type chooses the format (tab-separated, CSV or a MIDI file), and saves
// to it; `midiFile` offers the MIDI file type first.
void SaveListAs(const EventList& list, QWidget* owner, bool midiFile = false);

// Ctrl+S in `window`, "Save List As..." and "Save As MIDI File..." in the list's context menu and
// Copy's offer to save.
void AddListSaving(QWidget* window, EventList* list);
