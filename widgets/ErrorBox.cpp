// SPDX-License-Identifier: GPL-3.0-or-later
// The modal failure box, or the test's catcher in its place.
#include "widgets/ErrorBox.h"

#include <QMessageBox>

namespace {
ErrorBoxCatcher& catcher()
{
    static ErrorBoxCatcher current;
    return current;
}
}

void SetErrorBoxCatcher(ErrorBoxCatcher c)
{
    catcher() = std::move(c);
}

void ShowErrorBox(QWidget* owner, const QString& text, ErrorBoxIcon icon)
{
    if (catcher()) {
        catcher()(owner, text, icon);
        return;
    }
    QMessageBox box(icon == ErrorBoxIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QStringLiteral("Error!"), text, QMessageBox::Ok, owner);
    box.exec();
}
