// SPDX-License-Identifier: GPL-3.0-or-later
// Applies a "short|long" hint: the short half as tool tip, the long half as status tip.
#pragma once

class QString;
class QWidget;

// A hint without a bar is both the short and the long hint.
void ApplyHint(QWidget* widget, const QString& hint);

// Applies the hint that the form data gives a widget as its "Hint" property, for `form`
// and every widget inside it.
void ApplyFormHints(QWidget* form);
