// SPDX-License-Identifier: GPL-3.0-or-later
// The application's main window: the callback target of the input device and owner of its boxes.
#pragma once

class QWidget;

// Null until the program entry has created its main window.
QWidget* MainForm();
void SetMainForm(QWidget* form);
