// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's picture from its SVG at the pixel sizes asked for.
#include "about/ProgramPicture.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

// The drawing lives in this static library's resources, which the linker keeps only when asked for.
// Outside the anonymous namespace: the resource's initializer is a global function.
static void loadPictureResources()
{
    Q_INIT_RESOURCE(about);
}

namespace {
constexpr int AboutPictureSize = 79;
// The About box's own grey: the picture is shown without transparency.
constexpr QColor AboutGrey(160, 160, 164);
constexpr int IconSizes[] = {16, 24, 32, 48, 64, 128, 256};

QString drawingPath()
{
    loadPictureResources();
    return QStringLiteral(":/about/ProgramIcon.svg");
}

QImage render(QSvgRenderer& renderer, int pixels, QImage::Format format, const QColor& background)
{
    QImage image(pixels, pixels, format);
    image.fill(background);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    return image;
}
} // namespace

QPixmap AboutPicture(qreal devicePixelRatio)
{
    const int pixels = qRound(AboutPictureSize * devicePixelRatio);
    QSvgRenderer renderer(drawingPath());
    QPixmap picture = QPixmap::fromImage(render(renderer, pixels, QImage::Format_RGB32, AboutGrey));
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

QIcon ProgramWindowIcon()
{
    // The window icon is drawn before the main window shows: the drawing is read once for all sizes.
    QSvgRenderer renderer(drawingPath());
    QIcon icon;
    for (int size : IconSizes)
        icon.addPixmap(QPixmap::fromImage(render(renderer, size, QImage::Format_ARGB32_Premultiplied, Qt::transparent)));
    return icon;
}
