// SPDX-License-Identifier: GPL-3.0-or-later
// Drawn in a few strokes and flat colours: a MIDI socket for Setup, a funnel for Filter.
#include "monitor/ToolGlyphs.h"

#include "widgets/Glyph.h"

#include <QPainter>

QIcon SetupGlyph()
{
    return DrawGlyph([](QPainter& p) {
        p.setPen(QPen(QColor(32, 32, 32), 1.2));
        p.setBrush(QColor(128, 128, 128));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        const QPointF pins[] = {{4, 8}, {5.3, 5}, {8, 4}, {10.7, 5}, {12, 8}};
        for (const QPointF& pin : pins)
            p.drawEllipse(pin, 1.1, 1.1);
        p.drawRect(QRectF(7, 12, 2, 2));
    });
}

QIcon FilterGlyph()
{
    return DrawGlyph([](QPainter& p) {
        p.setPen(QPen(QColor(0, 64, 128), 1));
        p.setBrush(QColor(64, 160, 255));
        p.drawPolygon(QPolygonF({QPointF(1.5, 2.5), QPointF(14.5, 2.5), QPointF(9.5, 8.5), QPointF(9.5, 14),
                                 QPointF(6.5, 12.5), QPointF(6.5, 8.5)}));
    });
}
