// SPDX-License-Identifier: GPL-3.0-or-later
// The application's title, fonts, desktop name and icon, set as the program entry starts.
#include "monitor/ApplicationSetup.h"

#include "about/ProgramPicture.h"
#include "widgets/AfterFirstPaint.h"
#include "widgets/FormFonts.h"

#include <QApplication>

void setUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("DA ZIDA Vevuzav v2.0"));
    UseFormFonts();
    // Desktops match the window with its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.dazidavevuzav"));
}

void setWindowIconAfterFirstPaint()
{
    // Task bars and title bars take the picture from the window itself where no menu entry is found.
    runAfterFirstPaint([] { QApplication::setWindowIcon(ProgramWindowIcon()); });
}
