// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar's permanent field that tells what the sysex store holds; a click opens the window.
#include "sysex/SysexStatusField.h"

#include "sysex/SysexText.h"
#include "sysex/SysexWatch.h"

#include <QMouseEvent>
#include <QStatusBar>

SysexStatusField::SysexStatusField(SysexWatch& watch, QWidget* parent)
    : QLabel(parent)
    , m_watch(watch)
{
    setObjectName(QStringLiteral("SysexStatusField"));
    setCursor(Qt::PointingHandCursor);
    // Clear of the bar's edge and of a field that may stand beside it.
    setContentsMargins(4, 0, 6, 0);
    setToolTip(QStringLiteral("Show the system exclusive messages (Ctrl+E)"));
    connect(&watch, &SysexWatch::grew, this, &SysexStatusField::showCounts);
    connect(&watch, &SysexWatch::emptied, this, &SysexStatusField::showCounts);
    showCounts();
}

void SysexStatusField::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void SysexStatusField::showCounts()
{
    const SysexIndex& messages = m_watch.index();
    setText(SysexStoreText(messages.messageCount(), messages.byteCount()));
    // Nothing while the store is empty: the hints keep the whole bar.
    setVisible(messages.byteCount() > 0);
}

SysexStatusField* AddSysexStatusField(QStatusBar* statusBar, SysexWatch& watch)
{
    auto* field = new SysexStatusField(watch);
    statusBar->addPermanentWidget(field);
    return field;
}
