// SPDX-License-Identifier: GPL-3.0-or-later
// Paints button glyphs: the stock ones of the button kinds and the windows' own.
#include "widgets/Glyph.h"

#include <QPainter>
#include <QPixmap>

QIcon DrawGlyph(const std::function<void(QPainter&)>& draw)
{
    QPixmap glyph(16, 16);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return QIcon(glyph);
}
