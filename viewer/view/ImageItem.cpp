#include "view/ImageItem.h"

#include <algorithm>

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QImageReader>
#include <QMovie>
#include <QPainter>

#include "forms/MenuBarForm.h"
#include "model/ImageRecord.h"
#include "model/ImgBrowserMgr.h"

namespace {

// How much of the picture, in scene units, dragging must leave inside the view.
constexpr double kKeepVisible = 50.0;

// Only this exact extension animates: "x.GIF" is shown as its first frame.
bool isAnimatedName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).simplified() == QLatin1String("gif");
}

// An animation decodes its frames outside the picture loader, so its size is checked here.
bool animationWithinBudget(const QString& path)
{
    const QSize size = QImageReader(path).size();
    return size.isValid() && !size.isEmpty()
           && qint64(size.width()) * size.height() <= viewer::kPixelBudget;
}

// `picture` fitted inside `box`. Smooth scaling reads every source pixel, so a picture many
// times larger is first thinned out cheaply to a few times the box.
QImage shrunkInto(const QImage& picture, const QSize& box)
{
    constexpr int kCheapFactor = 4;
    const QSize target = viewer::fittedSize(picture.size(), box);
    if (target == picture.size()) {
        return picture;
    }
    QImage source = picture;
    if (picture.width() > 2 * kCheapFactor * target.width()) {
        source = picture.scaled(target * kCheapFactor, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    return source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString recordPath(int id)
{
    const img::ImageRecord* record = img::ImgBrowserMgr::instance()->record(id);
    return record ? record->path() : QString();
}

}  // namespace

ImageItem::ImageItem(int id, QGraphicsView* view, QGraphicsItem* parent)
    : QGraphicsObject(parent), id_(id), view_(view)
{
    load(recordPath(id));
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable);
    setAcceptDrops(true);
    setCursor(Qt::OpenHandCursor);
}

ImageItem::~ImageItem()
{
    // One menu per item, gone with it: items come and go with the pictures shown.
    delete menu_;
}

void ImageItem::load(const QString& path)
{
    if (isAnimatedName(path) && startAnimation(path)) {
        return;
    }
    showPicture(viewer::loadPicture(path), path);
}

void ImageItem::showPicture(viewer::Picture picture, const QString& path)
{
    movie_.reset();
    sourcePath_ = path;
    if (!picture.decoded()) {
        showErrorPicture(path);
        return;
    }
    content_ = path == QLatin1String(img::kMissingPicturePath) ? Content::Placeholder
                                                               : Content::Picture;
    // Moved in, the decoded pixels become the pixmap's without a copy.
    setPixmap(QPixmap::fromImage(std::move(picture.image)));
}

bool ImageItem::startAnimation(const QString& path)
{
    if (!animationWithinBudget(path)) {
        return false;
    }
    auto movie = std::make_unique<QMovie>(path);
    if (!movie->isValid()) {
        return false;
    }
    movie->start();  // reads the first frame at once
    if (movie->currentImage().isNull()) {
        return false;
    }
    setPixmap(QPixmap());
    sourcePath_ = path;
    content_ = Content::Animation;
    movie_ = std::move(movie);
    connect(movie_.get(), &QMovie::frameChanged, this, &ImageItem::frameChanged);
    frameChanged();
    return true;
}

void ImageItem::showErrorPicture(const QString& path)
{
    sourcePath_ = path;
    content_ = path == QLatin1String(img::kMissingPicturePath) ? Content::Placeholder
                                                               : Content::ErrorPicture;
    setPixmap(QPixmap::fromImage(viewer::errorPicture()));
}

void ImageItem::setPixmap(QPixmap pixmap)
{
    prepareGeometryChange();
    pixmap_ = std::move(pixmap);
    preview_ = QImage();
    frameSize_ = QSize();
    update();
}

void ImageItem::frameChanged()
{
    const QSize size = movie_->currentImage().size();
    if (size != frameSize_) {
        prepareGeometryChange();
        frameSize_ = size;
    }
    update();
}

void ImageItem::reloadFrom(const QString& path)
{
    load(path);
}

void ImageItem::reloadRecord()
{
    load(recordPath(id_));
}

QSize ImageItem::pictureSize() const
{
    if (!pixmap_.isNull()) {
        return pixmap_.size();
    }
    return movie_ ? frameSize_ : QSize();
}

QImage ImageItem::preview(const QSize& box)
{
    if (movie_) {
        return shrunkInto(movie_->currentImage(), box);
    }
    if (pixmap_.isNull()) {
        return QImage();
    }
    if (preview_.isNull() || previewBox_ != box) {
        preview_ = shrunkInto(pixmap_.toImage(), box);
        previewBox_ = box;
    }
    return preview_;
}

qint64 ImageItem::pictureBytes() const
{
    const qint64 pixmapBytes =
        pixmap_.isNull() ? 0 : qint64(pixmap_.width()) * pixmap_.height() * pixmap_.depth() / 8;
    // A picture no larger than the preview box is its own preview, sharing its pixels.
    const bool ownPreview = !preview_.isNull() && preview_.size() != pixmap_.size();
    return pixmapBytes + (ownPreview ? preview_.sizeInBytes() : 0);
}

qint64 ImageItem::expectedBytes(const QString& path)
{
    const QSize size = QImageReader(path).size();
    constexpr qint64 kBytesPerPixel = 4;
    const qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : 0;
    // A picture over the budget is refused, not decoded: it needs no room.
    return pixels <= viewer::kPixelBudget ? pixels * kBytesPerPixel : 0;
}

void ImageItem::releasePicture()
{
    if (!movie_ && !pixmap_.isNull()) {
        prepareGeometryChange();
        pixmap_ = QPixmap();
        preview_ = QImage();
    }
}

void ImageItem::ensurePicture()
{
    if (!holdsPicture()) {
        load(sourcePath_);
    }
}

QRectF ImageItem::boundingRect() const
{
    const QSize size = pictureSize();
    if (!size.isValid()) {
        return QRectF();
    }
    return QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height());
}

void ImageItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (!pixmap_.isNull()) {
        painter->drawPixmap(-pixmap_.width() / 2, -pixmap_.height() / 2, pixmap_);
    } else if (movie_) {
        const QImage frame = movie_->currentImage();
        painter->drawImage(-frame.width() / 2, -frame.height() / 2, frame);
    }
}

QSizeF ImageItem::turnedSize() const
{
    QSize size = pictureSize();
    if (!size.isValid()) {
        size = QSize(1, 1);
    }
    const int angle = int(rotation()) % 180;
    if (!movie_ && angle != 0) {
        size.transpose();
    }
    // An empty axis would divide the fit by zero.
    return QSizeF(std::max(size.width(), 1), std::max(size.height(), 1));
}

QRectF ImageItem::visibleSceneRect() const
{
    if (!view_) {
        return QRectF();
    }
    const QSize viewport = view_->viewport()->size();
    return view_->mapToScene(QRect(0, 0, viewport.width() - 1, viewport.height() - 1))
        .boundingRect();
}

void ImageItem::slot_setQGraphicsViewWH(bool dest, int nwidth, int nheight, bool oneImage)
{
    if (!oneImage) {
        fitMode_ = dest;
    }
    const QSizeF size = turnedSize();
    fitScale_ = std::min(nwidth / size.width(), nheight / size.height());
    const QRectF visible = visibleSceneRect();
    const QPointF centre(int(visible.center().x()), int(visible.center().y()));
    if (fitMode_) {
        setScale(fitScale_);
        setPos(centre);
        return;
    }
    setScale(1.0);
    const bool longPicture = !isAnimated() && img::ImgBrowserMgr::instance()->isLongImage()
                             && nheight < size.height();
    if (longPicture) {
        moveBy(0, visible.top() - sceneBoundingRect().top());
        return;
    }
    setPos(centre);
}

void ImageItem::slot_setQGraphicsViewWH(bool dest, int nwidth, int nheight)
{
    slot_setQGraphicsViewWH(dest, nwidth, nheight, false);
}

void ImageItem::slot_moveItem()
{
    const QRectF picture = sceneBoundingRect();
    const QRectF visible = visibleSceneRect();
    double dx = 0;
    if (visible.left() > picture.right() - kKeepVisible) {
        dx = visible.left() - (picture.right() - kKeepVisible);
    } else if (picture.left() + kKeepVisible > visible.right()) {
        dx = -((picture.left() + kKeepVisible) - visible.right());
    }
    double dy = 0;
    if (visible.top() > picture.bottom() - kKeepVisible) {
        dy = visible.top() - (picture.bottom() - kKeepVisible);
    } else if (picture.top() + kKeepVisible > visible.bottom()) {
        dy = -((picture.top() + kKeepVisible) - visible.bottom());
    }
    moveBy(dx, dy);
    emit sig_aerialView(QString(), false);
}

void ImageItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    setCursor(Qt::ClosedHandCursor);
    QGraphicsObject::mousePressEvent(event);
    if (event->button() == Qt::RightButton) {
        openMenu(event->screenPos());
    }
    event->accept();
}

MenuBarForm* ImageItem::menu() const
{
    return menu_.data();
}

void ImageItem::openMenu(const QPoint& globalPos)
{
    if (!menu_) {
        menu_ = new MenuBarForm(id_, view_, view_);
        connect(menu_, &MenuBarForm::sig_full, this, &ImageItem::sig_full);
        connect(menu_, &MenuBarForm::sig_setTop, this, &ImageItem::sig_setTop);
        connect(menu_, &MenuBarForm::sig_add, this, &ImageItem::sig_add);
        connect(menu_, &MenuBarForm::sig_share, this, &ImageItem::sig_share);
        connect(menu_, &MenuBarForm::sig_saveImage, this, &ImageItem::sig_saveImage);
        connect(menu_, &MenuBarForm::sig_saveAsImage, this, &ImageItem::sig_saveAsImage);
    }
    menu_->move(globalPos);
    menu_->refreshHints();
    menu_->show();
}

void ImageItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    emit sig_aerialView(QString(), false);
    QGraphicsObject::mouseMoveEvent(event);
}

void ImageItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    setCursor(Qt::OpenHandCursor);
    slot_moveItem();
    QGraphicsObject::mouseReleaseEvent(event);
}
