// SPDX-License-Identifier: GPL-3.0-or-later
// Ties the sysex store's view into the monitor window: the status field, Ctrl+E and the window.
#include "sysex/SysexAccess.h"

#include "sysex/SysexStatusField.h"
#include "sysex/SysexWatch.h"
#include "sysex/SysexWindow.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QShortcut>

void AddSysexAccess(QMainWindow* window, QStatusBar* statusBar)
{
    auto* watch = new SysexWatch(window);
    const auto show = [window, watch] {
        auto* sysexWindow = window->findChild<SysexWindow*>();
        if (!sysexWindow) {
            sysexWindow = new SysexWindow(*watch, window);
            // The window reads the watch until its last moment, so it goes first.
            QObject::connect(watch, &SysexWatch::goingAway, sysexWindow, [sysexWindow] { delete sysexWindow; });
        }
        sysexWindow->show();
        sysexWindow->raise();
        sysexWindow->activateWindow();
    };
    QObject::connect(AddSysexStatusField(statusBar, *watch), &SysexStatusField::clicked, window, show);
    QObject::connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), window), &QShortcut::activated, window, show);
}
