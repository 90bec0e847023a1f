// SPDX-License-Identifier: GPL-3.0-or-later
// What the program entry sets on the application around building the main window.
#pragma once

// The title, the form fonts and the desktop entry's name. Call once, after the application object
// exists.
void setUpApplication();

// The application's window icon, for every window, set once the first window has painted: drawing
// the icon at all its sizes and handing each to the window system twice as a window is created
// would delay that first paint by about a tenth. Call before the first window shows.
void setWindowIconAfterFirstPaint();
