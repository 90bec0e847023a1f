// SPDX-License-Identifier: GPL-3.0-or-later
// Button kinds: stock glyphs drawn here, stock captions, and the default/cancel/close roles.
#include "widgets/BitBtn.h"

#include "widgets/Glyph.h"

#include <QDialog>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>

namespace {

// Each painter draws on the 16 by 16 canvas that DrawGlyph supplies, and StockGlyph picks the
// painter for a kind. SetKind stores the kind, then applies its icon, caption, default role and
// Escape shortcut. The click handler is connected once, in the constructor, and reads the stored
// kind at each click, so a later SetKind changes what a click does without reconnecting.
struct KindInfo {
    TBitBtnKind kind;
    const char* caption;
};

// An empty caption tells SetKind to leave the button's text as it is.
constexpr KindInfo kKinds[] = {
    {TBitBtnKind::bkCustom, ""},      {TBitBtnKind::bkOK, "OK"},       {TBitBtnKind::bkCancel, "Cancel"},
    {TBitBtnKind::bkHelp, "&Help"},   {TBitBtnKind::bkClose, "&Close"}, {TBitBtnKind::bkRetry, "&Retry"},
    {TBitBtnKind::bkIgnore, "&Ignore"},
};

void drawCheck(QPainter& p)
{
    p.setPen(QPen(QColor(0, 128, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
}

void drawCross(QPainter& p)
{
    p.setPen(QPen(QColor(200, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void drawHelp(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 64, 192));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    // The question mark is drawn in strokes, not set in a font: it looks the same on every desktop,
    // and the main window's first paint does not wait for a bold font to load.
    const QRectF bow(5.25, 3.5, 5.5, 5);
    QPainterPath hook;
    hook.arcMoveTo(bow, 160);
    // Angles are in degrees, counterclockwise from three o'clock, so the negative sweep runs
    // clockwise: from 160 at the left, over the top, to -60 at the lower right, where the stem
    // begins.
    hook.arcTo(bow, 160, -220);
    hook.lineTo(8, 9.75);
    p.setPen(QPen(Qt::white, 1.75, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(7, 11.25, 2, 2));
}

void drawClose(QPainter& p)
{
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(QColor(160, 96, 32));
    // With a pen one unit wide, edges at half coordinates cover whole pixels: 3.5 fills the column
    // from 3 to 4 and stays sharp under antialiasing.
    p.drawRect(QRectF(3.5, 1.5, 8, 13));
    p.setBrush(QColor(255, 220, 0));
    p.drawEllipse(QRectF(9, 7.5, 2, 2));
    p.setPen(QPen(QColor(0, 128, 0), 1.5));
    p.drawLine(QPointF(13, 8), QPointF(15.5, 8));
}

void drawRetry(QPainter& p)
{
    p.setPen(QPen(QColor(0, 128, 0), 2, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts in sixteenths of a degree. The arc runs from 60 to 340 degrees, leaving an 80
    // degree gap at the right, and the arrowhead sits on its upper end.
    p.drawArc(QRectF(3, 3, 10, 10), 60 * 16, 280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 128, 0));
    p.drawPolygon(QPolygonF({QPointF(9, 1), QPointF(13.5, 3.5), QPointF(9, 6.5)}));
}

void drawIgnore(QPainter& p)
{
    p.setPen(QPen(QColor(0, 128, 0), 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 128, 0));
    p.drawPolygon(QPolygonF({QPointF(6.5, 5), QPointF(11, 8), QPointF(6.5, 11)}));
}

}

QIcon StockGlyph(TBitBtnKind kind)
{
    if (kind == TBitBtnKind::bkCustom)
        return {};
    return DrawGlyph([kind](QPainter& p) {
        switch (kind) {
        case TBitBtnKind::bkOK: drawCheck(p); break;
        case TBitBtnKind::bkCancel: drawCross(p); break;
        case TBitBtnKind::bkHelp: drawHelp(p); break;
        case TBitBtnKind::bkClose: drawClose(p); break;
        case TBitBtnKind::bkRetry: drawRetry(p); break;
        case TBitBtnKind::bkIgnore: drawIgnore(p); break;
        case TBitBtnKind::bkCustom: break;
        }
    });
}

TBitBtn::TBitBtn(QWidget* parent)
    : QPushButton(parent)
{
    setIconSize(QSize(16, 16));
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_kind == TBitBtnKind::bkClose)
            window()->close();
        else if (m_kind == TBitBtnKind::bkOK)
            if (auto* dialog = qobject_cast<QDialog*>(window()))
                dialog->accept();
    });
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    m_kind = kind;
    setIcon(StockGlyph(kind));
    for (const KindInfo& info : kKinds)
        if (info.kind == kind && *info.caption)
            setText(QString::fromLatin1(info.caption));
    setDefault(kind == TBitBtnKind::bkOK);
    setAutoDefault(kind == TBitBtnKind::bkOK);

    if (kind == TBitBtnKind::bkCancel && !m_escape) {
        // The window's cancel button: Escape without modifiers, wherever the focus is in it.
        m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        m_escape->setContext(Qt::WindowShortcut);
        connect(m_escape, &QShortcut::activated, this, [this] {
            if (isEnabled())
                click();
        });
    }
    if (m_escape)
        m_escape->setEnabled(kind == TBitBtnKind::bkCancel);
}
