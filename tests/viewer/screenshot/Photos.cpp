/*
 * Paints two sample photos in memory with QPainter: a landscape (gradient sky, sun glow, two
 * ridges, a lake) and a portrait (a tree on grass). Every position is a fraction of the requested
 * size, so any size gives the same picture scaled. ridge builds the mountain outlines that the
 * landscape fills from back to front.
 */
#include "Photos.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace screenshot {

namespace {

// Base and peaks are fractions of height and width. The outline climbs from the bottom-left corner
// through the peaks in order, then returns along the bottom, so the fill covers everything below
// it. For example, on 1600x1000 the peak {0.45, 0.3} lands at (720, 300).
QPainterPath ridge(const QSize& size, double base, const std::vector<QPointF>& peaks)
{
    QPainterPath path(QPointF(0, size.height()));
    path.lineTo(0, base * size.height());
    for (const QPointF& peak : peaks) {
        path.lineTo(peak.x() * size.width(), peak.y() * size.height());
    }
    path.lineTo(size.width(), base * size.height());
    path.lineTo(size.width(), size.height());
    path.closeSubpath();
    return path;
}

}  // namespace

QImage drawLandscape(const QSize& size)
{
    // The image is created uninitialised; the sky fill below covers every pixel.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height() * 0.7);
    sky.setColorAt(0, QColor(0x2E, 0x6F, 0xC9));
    sky.setColorAt(0.6, QColor(0xF4, 0xA2, 0x61));
    sky.setColorAt(1, QColor(0xF9, 0xD7, 0x8B));
    p.fillRect(image.rect(), sky);
    // The outer stop is fully transparent, so filling the whole image paints only the glow.
    QRadialGradient sun(size.width() * 0.68, size.height() * 0.5, size.height() * 0.12);
    sun.setColorAt(0, QColor(0xFF, 0xF3, 0xC4));
    sun.setColorAt(0.6, QColor(0xFF, 0xD2, 0x6E));
    sun.setColorAt(1, QColor(0xFF, 0xD2, 0x6E, 0));
    p.fillRect(image.rect(), sun);
    // The far ridge goes first so the lower, nearer ridge overlaps it.
    p.fillPath(ridge(size, 0.62, {{0.15, 0.38}, {0.3, 0.52}, {0.45, 0.3}, {0.62, 0.55}, {0.85, 0.4}}),
               QColor(0x6B, 0x5B, 0x8E));
    p.fillPath(ridge(size, 0.72, {{0.1, 0.6}, {0.35, 0.5}, {0.55, 0.66}, {0.8, 0.52}}),
               QColor(0x3E, 0x4A, 0x6D));
    QLinearGradient lake(0, size.height() * 0.78, 0, size.height());
    lake.setColorAt(0, QColor(0xF1, 0xB0, 0x74));
    lake.setColorAt(1, QColor(0x24, 0x3B, 0x63));
    p.fillRect(QRectF(0, size.height() * 0.78, size.width(), size.height() * 0.22), lake);
    return image;
}

QImage drawPortrait(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x8E, 0xC5, 0xFC));
    sky.setColorAt(1, QColor(0xE0, 0xF0, 0xFF));
    p.fillRect(image.rect(), sky);
    p.fillRect(QRectF(0, size.height() * 0.82, size.width(), size.height() * 0.18),
               QColor(0x4C, 0x9A, 0x2A));
    // A tall tree: trunk and three layers of crown.
    const double cx = size.width() * 0.5;
    // The trunk runs from 0.62 to 0.84 of the height, so its foot hides under the grass that
    // starts at 0.82.
    p.fillRect(QRectF(cx - size.width() * 0.04, size.height() * 0.62, size.width() * 0.08,
                      size.height() * 0.22),
               QColor(0x6D, 0x4C, 0x2F));
    for (int layer = 0; layer < 3; ++layer) {
        // Each layer sits 0.16 of the height lower and 0.08 of the width wider per side. Layer 2's
        // top is at 0.44 and its base at 0.74, covering the trunk's top.
        const double top = size.height() * (0.12 + 0.16 * layer);
        const double half = size.width() * (0.2 + 0.08 * layer);
        QPainterPath crown;
        crown.moveTo(cx, top);
        crown.lineTo(cx + half, top + size.height() * 0.3);
        crown.lineTo(cx - half, top + size.height() * 0.3);
        crown.closeSubpath();
        p.fillPath(crown, QColor(0x1F + 20 * layer, 0x6E + 12 * layer, 0x3A));
    }
    return image;
}

}  // namespace screenshot
