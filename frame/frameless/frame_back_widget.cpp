/*
 * Paints a one-pixel dark grey border around the widget's own rectangle, except in full screen. It
 * also keeps its layout's margins equal to that border width, so the content sits inside the
 * border.
 */
#include "frameless/frame_back_widget.h"

#include <QLayout>
#include <QPainter>

namespace {

constexpr int kBorderWidth = 1;

}  // namespace

FrameBackWidget::FrameBackWidget(QWidget* parent) : QWidget(parent) {}

void FrameBackWidget::setFullScreen(bool full)
{
    fullScreen_ = full;
    const int margin = full ? 0 : kBorderWidth;
    if (layout() != nullptr)
        layout()->setContentsMargins(margin, margin, margin, margin);
    update();
}

bool FrameBackWidget::isFullScreen() const
{
    return fullScreen_;
}

void FrameBackWidget::paintEvent(QPaintEvent* event)
{
    if (fullScreen_) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(Qt::darkGray), kBorderWidth));
    // The 0.5 offset puts the one-pixel pen on pixel centres, so the antialiased line covers
    // exactly the outermost pixel ring.
    painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
}
