// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a piece of start-up work once a window has drawn itself for the first time.
#pragma once

#include <QWidget>

#include <functional>

// Calls `action` once, from the event loop, after `window`'s first paint has been handed to the
// screen: work the first picture does not need waits until the user sees the window. Nothing is
// called if the window goes before it paints.
void runAfterFirstPaint(QWidget& window, std::function<void()> action);
