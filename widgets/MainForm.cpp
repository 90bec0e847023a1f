// SPDX-License-Identifier: GPL-3.0-or-later
// Holds the main window for the units that address it without owning it.
#include "widgets/MainForm.h"

#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget>& mainForm()
{
    static QPointer<QWidget> form;
    return form;
}
}

QWidget* MainForm()
{
    return mainForm();
}

void SetMainForm(QWidget* form)
{
    mainForm() = form;
}
