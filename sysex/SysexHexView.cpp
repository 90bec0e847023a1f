// SPDX-License-Identifier: GPL-3.0-or-later
// A hex dump of one system-exclusive message in the store that reads only the lines it shows.
#include "sysex/SysexHexView.h"

#include "sysex/SysexText.h"
#include "sysex/SysexWatch.h"

#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace {
constexpr int Margin = 4;
}

SysexHexView::SysexHexView(SysexWatch& watch, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_watch(watch)
{
    // A desktop theme may name no fixed-pitch face, and then the columns no longer line up: the
    // package's own fixed-pitch face is asked for by name, at the system's fixed-font size.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setFamily(QStringLiteral("Liberation Mono"));
    fixed.setStyleHint(QFont::Monospace);
    fixed.setFixedPitch(true);
    setFont(fixed);
    viewport()->setBackgroundRole(QPalette::Base);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(&watch, &SysexWatch::grew, this, &SysexHexView::follow);
    connect(&watch, &SysexWatch::emptied, this, [this] { showMessage(-1); });
}

void SysexHexView::showMessage(qsizetype message)
{
    m_message = message;
    verticalScrollBar()->setValue(0);
    updateScrollRange();
    viewport()->update();
}

QStringList SysexHexView::visibleLines() const
{
    QStringList lines;
    if (m_message < 0)
        return lines;
    const SysexIndex& messages = m_watch.index();
    const qsizetype length = messages.lengthOf(m_message);
    const qsizetype first = verticalScrollBar()->value();
    const qsizetype last = std::min(lineCount(), first + viewport()->height() / lineHeight() + 1);
    if (first >= last)
        return lines;
    const qsizetype shown = std::min(length, last * SysexDumpWidth) - first * SysexDumpWidth;
    // Empty when the store was emptied since the watch last looked: nothing of it is shown then.
    const QByteArray bytes = m_watch.bytesAt(messages.offsetOf(m_message) + first * SysexDumpWidth, shown);
    for (qsizetype at = 0; at < bytes.size(); at += SysexDumpWidth)
        lines.append(SysexDumpLine(first * SysexDumpWidth + at, bytes.constData() + at,
                                   std::min(SysexDumpWidth, bytes.size() - at)));
    return lines;
}

void SysexHexView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const int height = lineHeight();
    const int ascent = fontMetrics().ascent();
    int y = Margin;
    for (const QString& line : visibleLines()) {
        painter.drawText(Margin, y + ascent, line);
        y += height;
    }
}

void SysexHexView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void SysexHexView::follow(qsizetype firstNew)
{
    // Only the message in view matters, and only when it was the one still arriving.
    if (m_message >= 0 && m_message == firstNew - 1) {
        updateScrollRange();
        viewport()->update();
    }
}

qsizetype SysexHexView::lineCount() const
{
    if (m_message < 0)
        return 0;
    return (m_watch.index().lengthOf(m_message) + SysexDumpWidth - 1) / SysexDumpWidth;
}

int SysexHexView::lineHeight() const
{
    return fontMetrics().height();
}

void SysexHexView::updateScrollRange()
{
    const qsizetype visible = std::max(1, (viewport()->height() - Margin) / lineHeight());
    const qsizetype hidden = std::max<qsizetype>(0, lineCount() - visible);
    verticalScrollBar()->setRange(0, int(std::min<qsizetype>(hidden, std::numeric_limits<int>::max())));
    verticalScrollBar()->setPageStep(int(visible));
}
