#include "view/ImageWidget.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "skin/Palette.h"

namespace {

// A picture handed over as an image is kept at most this large, to be scaled again when the
// widget grows; the aerial view hands over a thumbnail already.
constexpr int kMaxKeptSide = 1024;
// Before the widget has its size, pictures are decoded to fit this box.
const QSize kFirstDecodeBox(256, 256);
// How far the rectangle stops short of the thumbnail's far edge when dragged against it.
constexpr int kFarEdgeGap = 2;

QPoint roundedPosition(const QMouseEvent* event)
{
    return QPoint(int(std::lround(event->localPos().x())), int(std::lround(event->localPos().y())));
}

// On one axis: where a click at `pos` puts the rectangle (centred on it, inside the thumbnail).
int clickedStart(int pos, int origin, int span, int size)
{
    const int start = pos + size / 2 > origin + span ? origin + span - size - kFarEdgeGap
                                                     : pos - size / 2;
    return std::max(start, origin);
}

// On one axis: where dragging to `pos`, held `anchor` into the rectangle, puts it.
// The near edge is applied last: a rectangle nearly as large as the thumbnail, pushed
// back from the far edge, would otherwise start before the thumbnail.
int draggedStart(int pos, int anchor, int origin, int span, int size)
{
    const int start = pos - anchor;
    return std::max(start + size > origin + span ? origin + span - size - kFarEdgeGap : start,
                    origin);
}

// On one axis: where the rectangle really starts. A stored rectangle clipped at the
// thumbnail's near edge is narrower than its size; its unclipped extent starts before it.
int unclippedStart(double stored, double storedSize, int origin, int span, int size)
{
    const int start = int(stored);
    if (size < span && storedSize < size - 1 && start <= origin) {
        return start + int(storedSize) - size;
    }
    return start;
}

}  // namespace

ImageWidget::ImageWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

ImageWidget::~ImageWidget()
{
    cancelDecode();
}

void ImageWidget::cancelDecode()
{
    if (decode_) {
        viewer::DecodeQueue::instance()->cancel(decode_);
        decode_ = 0;
    }
}

void ImageWidget::setImage(const QImage& image, bool showRectangle)
{
    cancelDecode();
    background_ = false;
    awaiting_ = false;
    path_.clear();
    drawn_ = QImage();
    pictureSize_ = image.isNull() ? QSize() : image.size();
    status_ = image.isNull() ? viewer::PictureStatus::Undecodable : viewer::PictureStatus::Decoded;
    const QSize kept = viewer::fittedSize(image.size(), QSize(kMaxKeptSide, kMaxKeptSide));
    keptSource_ = kept == image.size()
                      ? image
                      : image.scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    showRectangle_ = showRectangle;
    update();
}

void ImageWidget::setImagePath(const QString& path, bool showRectangle, Decoding decoding)
{
    cancelDecode();
    keptSource_ = QImage();
    path_ = path;
    background_ = decoding == Decoding::InBackground;
    awaiting_ = background_;
    if (background_) {
        status_ = viewer::PictureStatus::Missing;
        pictureSize_ = QSize();
        drawn_ = QImage();
        showRectangle_ = showRectangle;
        update();
        return;
    }
    const QSize box = (testAttribute(Qt::WA_Resized) ? size() : kFirstDecodeBox)
                      * devicePixelRatioF();
    const viewer::Picture picture = viewer::loadPicture(path, box);
    status_ = picture.status;
    pictureSize_ = picture.decoded() ? picture.size : QSize();
    drawn_ = picture.image;
    showRectangle_ = showRectangle;
    update();
}

QSize ImageWidget::imageSize() const
{
    return hasPicture() ? pictureSize_ : QSize(-1, -1);
}

qint64 ImageWidget::heldBytes() const
{
    return keptSource_.sizeInBytes() + drawn_.sizeInBytes();
}

void ImageWidget::setViewRect(double x, double y, double width, double height, double sx,
                              double sy)
{
    if (!showRectangle_) {
        return;
    }
    viewRect_ = QRectF(x, y, width, height);
    const QSize scaled = imageSize().scaled(size(), Qt::KeepAspectRatio);
    thumbOrigin_ = QPoint(int((this->width() - scaled.width()) * 0.5),
                          int((this->height() - scaled.height()) * 0.5));
    thumbSize_ = scaled;
    update();
    rectSize_ = QSize(int(std::min(sx, 1.0) * thumbSize_.width()),
                      int(std::min(sy, 1.0) * thumbSize_.height()));
}

QRect ImageWidget::fittedRect() const
{
    const QSize scaled = pictureSize_.scaled(size(), Qt::KeepAspectRatio);
    if (scaled.width() < width()) {
        return QRect((width() - scaled.width()) / 2, 0, scaled.width(), scaled.height());
    }
    return QRect(0, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
}

QSize ImageWidget::drawTarget() const
{
    const QSize logical = hasPicture() ? fittedRect().size() : size();
    return (logical * devicePixelRatioF()).expandedTo(QSize(1, 1));
}

void ImageWidget::sendForPicture(const QSize& target)
{
    if (decode_) {
        return;
    }
    viewer::PictureRequest request;
    request.fitInto = target;
    decode_ = viewer::DecodeQueue::instance()->decode(
        path_, request, 0, viewer::DecodeQueue::Lane::Thumbnails, this,
        [this](viewer::Picture picture) { pictureArrived(std::move(picture)); });
}

void ImageWidget::pictureArrived(viewer::Picture picture)
{
    decode_ = 0;
    awaiting_ = false;
    status_ = picture.status;
    pictureSize_ = picture.decoded() ? picture.size : QSize();
    drawn_ = picture.decoded() ? picture.image : QImage();
    update();
    emit sig_loaded();
}

void ImageWidget::hideEvent(QHideEvent* event)
{
    // Scrolled out of sight: decoded again when it shows, rather than ahead of what is seen.
    cancelDecode();
    QWidget::hideEvent(event);
}

void ImageWidget::ensureDrawn()
{
    if (awaiting_) {
        sendForPicture(drawTarget());
        return;
    }
    // A source smaller than the widget is never enlarged in memory: painting stretches it.
    const QSize source = !hasPicture() ? QSize() : path_.isEmpty() ? keptSource_.size() : pictureSize_;
    const QSize target = source.isValid() ? viewer::fittedSize(source, drawTarget()) : drawTarget();
    const bool tooSmall = drawn_.width() + 1 < target.width() || drawn_.height() + 1 < target.height();
    const bool tooLarge = drawn_.width() > 2 * target.width() || drawn_.height() > 2 * target.height();
    if (!drawn_.isNull() && !tooSmall && !tooLarge) {
        return;
    }
    if (hasPicture() && !path_.isEmpty() && background_) {
        // Meanwhile the smaller one is stretched.
        sendForPicture(target);
        return;
    }
    if (hasPicture() && !path_.isEmpty()) {
        const viewer::Picture picture = viewer::loadPicture(path_, target);
        if (picture.decoded()) {
            drawn_ = picture.image;
            return;
        }
        // The file changed under us since it was read: show that it cannot be shown.
        status_ = picture.status;
        pictureSize_ = QSize();
    } else if (hasPicture() && !keptSource_.isNull()) {
        drawn_ = keptSource_.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return;
    }
    drawn_ = viewer::errorPicture().scaled(drawTarget(), Qt::IgnoreAspectRatio,
                                           Qt::SmoothTransformation);
}

void ImageWidget::paintEvent(QPaintEvent*)
{
    ensureDrawn();
    if (awaiting_ || drawn_.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(hasPicture() ? QRectF(fittedRect()) : QRectF(rect()), drawn_);
    if (!showRectangle_) {
        return;
    }
    const QRectF thumb(thumbnailRect());
    const QRectF view = viewRect_;
    const QRectF bands[] = {
        QRectF(thumb.left(), thumb.top(), thumb.width(), view.top() - thumb.top()),
        QRectF(thumb.left(), view.bottom(), thumb.width(), thumb.bottom() - view.bottom()),
        QRectF(thumb.left(), view.top(), view.left() - thumb.left(), view.height()),
        QRectF(view.right(), view.top(), thumb.right() - view.right(), view.height()),
    };
    painter.setPen(QColor::fromRgba(palette::kViewRectangle));
    for (const QRectF& band : bands) {
        if (band.width() > 0 && band.height() > 0) {
            painter.fillRect(band, QColor::fromRgba(palette::kOutsideShade));
        }
    }
    painter.drawRect(view);
}

// Without the rectangle the widget is only a picture: the click belongs to what holds it
// (a list row selects itself on it).
void ImageWidget::mousePressEvent(QMouseEvent* event)
{
    if (!showRectangle_) {
        event->ignore();
        return;
    }
    const QPoint at = roundedPosition(event);
    const QRect thumb = thumbnailRect();
    if (at.x() <= thumb.left() || at.x() >= thumb.left() + thumb.width()
        || at.y() <= thumb.top() || at.y() >= thumb.top() + thumb.height()) {
        return;
    }
    const QPoint start(
        clickedStart(at.x(), thumb.left(), thumb.width(), rectSize_.width()),
        clickedStart(at.y(), thumb.top(), thumb.height(), rectSize_.height()));
    moveRectangleTo(start);
    dragAnchor_ = at - start;
    anchored_ = true;
}

void ImageWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!showRectangle_) {
        event->ignore();
        return;
    }
    if (!anchored_) {
        return;
    }
    const QPoint at = roundedPosition(event);
    const QRect thumb = thumbnailRect();
    moveRectangleTo(QPoint(
        draggedStart(at.x(), dragAnchor_.x(), thumb.left(), thumb.width(), rectSize_.width()),
        draggedStart(at.y(), dragAnchor_.y(), thumb.top(), thumb.height(), rectSize_.height())),
        MoveReport::OnlyWhenMoved);
}

void ImageWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!showRectangle_) {
        event->ignore();
    }
}

void ImageWidget::moveRectangleTo(const QPoint& wanted, MoveReport report)
{
    const QRect thumb = thumbnailRect();
    const QPoint from(unclippedStart(viewRect_.x(), viewRect_.width(), thumb.left(),
                                     thumb.width(), rectSize_.width()),
                      unclippedStart(viewRect_.y(), viewRect_.height(), thumb.top(),
                                     thumb.height(), rectSize_.height()));
    // On an axis where the whole picture is visible there is nothing to move.
    const QPoint to(rectSize_.width() >= thumb.width() ? from.x() : wanted.x(),
                    rectSize_.height() >= thumb.height() ? from.y() : wanted.y());
    const bool still = to == from;
    if (thumb.width() > 0 && thumb.height() > 0 && !(still && report == MoveReport::OnlyWhenMoved)) {
        emit sig_moveImage(-double(to.x() - from.x()) / thumb.width(),
                           -double(to.y() - from.y()) / thumb.height());
    }
    viewRect_ = QRectF(to, rectSize_);
    update();
}
