// SPDX-License-Identifier: GPL-3.0-or-later
// Ties the sysex store's view into the monitor window: the status field, Ctrl+E and the window.
#pragma once

class QMainWindow;
class QStatusBar;

// The window opens on a click of the field or Ctrl+E in `window`; it is made on first use and
// kept, so that it reopens as the user left it.
void AddSysexAccess(QMainWindow* window, QStatusBar* statusBar);
