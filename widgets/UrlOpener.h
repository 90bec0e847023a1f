// SPDX-License-Identifier: GPL-3.0-or-later
// Hands a link (a mail link, a web page) to the desktop's own handler; tests catch it instead.
#pragma once

#include <QUrl>

#include <functional>

// Asks the desktop to open `url` and returns at once; whether a handler took it is not
// reported, so the program shows nothing of its own when none is registered.
void OpenUrl(const QUrl& url);

// While a catcher is set, links go to it instead of the desktop (nothing is launched).
using UrlOpenerCatcher = std::function<void(const QUrl& url)>;
void SetUrlOpenerCatcher(UrlOpenerCatcher catcher);
