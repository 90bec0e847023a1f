// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a piece of start-up work once the program has drawn its first window.
#pragma once

#include <functional>

// Calls `action` once, from the event loop, after the first paint of any of the application's
// windows has been handed to the screen: work the first picture does not need waits until the
// user sees a window, whichever comes first (the port dialog of a first start opens before the
// main window). Nothing is called if no window ever paints. Needs the application object.
void runAfterFirstPaint(std::function<void()> action);
