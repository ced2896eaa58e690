#pragma once

#include <QImage>
#include <QSize>

namespace screenshot {

/// Sample photos drawn with QPainter, so the screenshots need no picture files.
QImage drawLandscape(const QSize& size);
QImage drawPortrait(const QSize& size);

}  // namespace screenshot
