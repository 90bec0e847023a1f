// SPDX-License-Identifier: GPL-3.0-or-later
// What the program entry sets on the application before it builds the main window.
#pragma once

// The title, the form fonts, the desktop entry's name and the window icon. Call once, after the
// application object exists.
void SetUpApplication();
