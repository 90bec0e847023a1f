// SPDX-License-Identifier: GPL-3.0-or-later
// Applies a "short|long" hint: the short half as tool tip, the long half as status tip.
#include "widgets/Hint.h"

#include <QString>
#include <QVariant>
#include <QWidget>

void ApplyHint(QWidget* widget, const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    widget->setToolTip(bar < 0 ? hint : hint.left(bar));
    widget->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

void ApplyFormHints(QWidget* form)
{
    QList<QWidget*> widgets = form->findChildren<QWidget*>();
    widgets.prepend(form);
    for (QWidget* widget : widgets) {
        const QVariant hint = widget->property("Hint");
        if (hint.isValid())
            ApplyHint(widget, hint.toString());
    }
}
