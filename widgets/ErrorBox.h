// SPDX-License-Identifier: GPL-3.0-or-later
// The one way the units report a failure to the user: a modal "Error!" box with an OK button.
#pragma once

#include <QString>

#include <functional>

class QWidget;

enum class ErrorBoxIcon { None, Error };

// Shows the box modally, owned by `owner`; returns when the user has closed it.
void ShowErrorBox(QWidget* owner, const QString& text, ErrorBoxIcon icon);

// While a catcher is set, boxes go to it instead of the screen (tests answer them this way).
using ErrorBoxCatcher = std::function<void(QWidget* owner, const QString& text, ErrorBoxIcon icon)>;
void SetErrorBoxCatcher(ErrorBoxCatcher catcher);
