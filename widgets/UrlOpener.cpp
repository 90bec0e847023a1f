// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's link handler, or the test's catcher in its place.
#include "widgets/UrlOpener.h"

#include <QDesktopServices>

namespace {
UrlOpenerCatcher& catcher()
{
    static UrlOpenerCatcher current;
    return current;
}
}

void SetUrlOpenerCatcher(UrlOpenerCatcher c)
{
    catcher() = std::move(c);
}

void OpenUrl(const QUrl& url)
{
    if (catcher()) {
        catcher()(url);
        return;
    }
    QDesktopServices::openUrl(url);
}
