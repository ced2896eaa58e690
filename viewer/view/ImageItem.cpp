/*
 * Shows one picture of the browser as a graphics item centred on its origin, scaled to fit the
 * view or at one picture pixel per device pixel. load picks the route. A gif within budget plays
 * through a QMovie, and a picture the shelf already holds decoded is shown at once. A large
 * picture is sent to the shelf for a background decode, while a cheaper first paint (a reduced or
 * clipped decode) fills the view until wholeArrived brings the rest; anything else is decoded
 * through the picture loader. pictureSize_ fixes the geometry before any pixels exist, and
 * awaitingWhole_, whole_ and firstPaint_ track how far the decode has come; showPicture clears the
 * wait and cancels any pending first paint.
 */
#include "view/ImageItem.h"

#include <algorithm>

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMovie>
#include <QPainter>
#include <QScreen>

#include "model/ImageRecord.h"
#include "model/ImgBrowserMgr.h"
#include "picture/PictureFormats.h"
#include "picture/PictureShelf.h"

namespace {

// How much of the picture, in scene units, dragging must leave inside the view.
constexpr double kKeepVisible = 50.0;
// A first paint is worth its own decode only when it is at most this part of the work.
constexpr double kFirstPaintShare = 0.5;
// Decoded pictures are estimated at four bytes per pixel: 4000x3000 is 48,000,000 bytes.
constexpr qint64 kBytesPerPixel = 4;

// Only this exact extension animates: "x.GIF" is shown as its first frame.
bool isAnimatedName(const QString& path)
{
    // Compares what follows the last dot; a path without a dot compares the whole path, and the
    // match is case-sensitive.
    return path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).simplified() == QLatin1String("gif");
}

// An animation decodes its frames outside the picture loader, so its format and size are
// checked here.
bool animationWithinBudget(const QString& path)
{
    // Passes only a header that reads as gif with a non-empty size whose pixel count, taken in 64
    // bits, is within kPixelBudget; false sends load on to the still-picture route.
    const viewer::Picture header = viewer::readHeader(path);
    return header.decoded() && header.format == "gif" && header.size.isValid()
           && !header.size.isEmpty() && qint64(header.size.width()) * header.size.height() <= viewer::kPixelBudget;
}

QString recordPath(int id)
{
    const img::ImageRecord* record = img::ImgBrowserMgr::instance()->record(id);
    // An id with no record yields an empty path.
    return record ? record->path() : QString();
}

qint64 pixelsOf(const QSize& size)
{
    // Taken in 64 bits: 50000x50000 is 2,500,000,000 pixels, more than an int holds.
    return size.isValid() ? qint64(size.width()) * size.height() : 0;
}

QSize screenPixels(const QGraphicsView* view)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double ratio = view ? view->devicePixelRatioF() : 1.0;
    // The primary screen in device pixels: 1920x1080 on a view of ratio 2 is 3840x2160; empty when
    // there is no screen.
    return screen ? screen->size() * ratio : QSize();
}

}  // namespace

ImageItem::ImageItem(int id, QGraphicsView* view, QGraphicsItem* parent)
    : QGraphicsObject(parent), id_(id), view_(view)
{
    // Connected before the first load, which may send for a background decode.
    connect(viewer::PictureShelf::instance(), &viewer::PictureShelf::arrived, this,
            &ImageItem::wholeArrived);
    load(recordPath(id));
    // Movable lets a drag move the picture; mouseReleaseEvent then pulls it back into view through
    // slot_moveItem.
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable);
    setAcceptDrops(true);
    setCursor(Qt::OpenHandCursor);
}

ImageItem::~ImageItem()
{
    // One menu per item, gone with it: items come and go with the pictures shown.
    delete menu_;
    // The pending reduced decode is called off, so its callback, which uses this item, is not left
    // to run after it.
    cancelFirstPaint();
}

void ImageItem::load(const QString& path)
{
    // Whatever the previous path had in flight is dropped first, so its first paint or arrival is
    // not shown for the new picture.
    cancelFirstPaint();
    awaitingWhole_ = false;
    if (isAnimatedName(path) && startAnimation(path)) {
        return;
    }
    viewer::PictureShelf* shelf = viewer::PictureShelf::instance();
    // A picture the shelf already holds decoded is shown with no decode here.
    if (std::optional<viewer::Picture> ready = shelf->take(path)) {
        showPicture(std::move(*ready), path);
        return;
    }
    const viewer::Picture header = viewer::readHeader(path);
    // Large pictures go to the background; the item takes the header's size, so it lays out before
    // any pixels exist.
    if (viewer::decodesInBackground(header)) {
        awaitWhole(path, header);
    } else if (shelf->has(path)) {
        // Small, and on its way already (sent for while the window was being built).
        showPicture(shelf->waitFor(path), path);
    } else {
        showPicture(viewer::loadPicture(path), path);
    }
}



void ImageItem::awaitWhole(const QString& path, const viewer::Picture& header)
{
    movie_.reset();
    sourcePath_ = path;
    identity_ = header.identity;
    content_ = Content::Picture;
    format_ = header.format;
    colourSpace_ = QColorSpace();
    // Must come before pictureSize_ changes, since boundingRect is derived from it.
    prepareGeometryChange();
    pictureSize_ = header.size;
    region_ = QRect();
    whole_ = false;
    // No pixels until a first paint or the whole picture arrives; paint draws nothing meanwhile.
    pixmap_ = QPixmap();
    preview_ = QImage();
    frameSize_ = QSize();
    sendForWhole();
    update();
}

void ImageItem::sendForWhole()
{
    awaitingWhole_ = true;
    // The last argument is the decoded size estimated in bytes.
    viewer::PictureShelf::instance()->fetch(sourcePath_, viewer::DecodeQueue::kWhole,
                                            pixelsOf(pictureSize_) * kBytesPerPixel);
}

void ImageItem::wholeArrived(const QString& path)
{
    // The shelf announces each path it finishes; only the one this item waits for is taken, and an
    // empty take leaves it waiting.
    if (!awaitingWhole_ || path != sourcePath_) {
        return;
    }
    if (std::optional<viewer::Picture> whole = viewer::PictureShelf::instance()->take(path)) {
        showPicture(std::move(*whole), path);
        emit sig_fullResolution();
    }
}

void ImageItem::ensureFullResolution()
{
    // Only the background route has anything to finish. Otherwise this waits on the shelf for the
    // whole picture, sending for it again when no decode is in flight, so every pixel is there
    // when it returns.
    if (whole_ || !awaitingWhole_) {
        return;
    }
    viewer::PictureShelf* shelf = viewer::PictureShelf::instance();
    if (!shelf->has(sourcePath_)) {
        sendForWhole();
    }
    showPicture(shelf->waitFor(sourcePath_), sourcePath_);
    emit sig_fullResolution();
}

void ImageItem::sendForFirstPaint()
{
    // One first paint per wait: none once pixels are shown or while a request is pending.
    if (!awaitingWhole_ || !pixmap_.isNull() || firstPaint_) {
        return;
    }
    // One made while the window was being built serves when it covers what is shown.
    if (std::optional<viewer::Picture> early = viewer::PictureShelf::instance()->takeFirstPaint(sourcePath_)) {
        if (coversWhatIsShown(*early)) {
            showFirstPaint(std::move(*early));
            return;
        }
    }
    // Formats whose reduced decode is not cheap are left to the whole decode.
    if (!viewer::decodesReducedCheaply(format_)) {
        return;
    }
    viewer::PictureRequest request;
    if (fitMode_) {
        // Fit mode asks for a reduced decode at least as large as the picture is drawn. Example: a
        // picture 6000 pixels wide drawn at 2000 asks for one (4000 is not over 6000), while one
        // drawn at 3200 does not (6400 is).
        request.coverAtLeast = shownPixels();
        if (request.coverAtLeast.width() * 2 > pictureSize_.width()) {
            return;  // the JPEG decoder saves nothing above half its size
        }
    } else {
        // At original size a clip around the shown part is asked for, unless it holds more than
        // half the picture's pixels.
        request.clip = firstPaintClip();
        if (pixelsOf(request.clip.size()) > kFirstPaintShare * pixelsOf(pictureSize_)) {
            return;
        }
    }
    // firstPaint_ holds the request's id; the callback clears it before showing, so
    // cancelFirstPaint does not cancel a request that has already finished.
    firstPaint_ = viewer::DecodeQueue::instance()->decode(
        sourcePath_, request, viewer::DecodeQueue::kFirstPaint, viewer::DecodeQueue::Lane::Pictures,
        this, [this](viewer::Picture picture) {
            firstPaint_ = 0;
            showFirstPaint(std::move(picture));
        });
}

QSize ImageItem::shownPixels() const
{
    // Example: 6000x4000 at a fit scale of 0.2 on a view of ratio 2 is 2400x1600 device pixels.
    return (QSizeF(pictureSize_) * fitScale_ * (view_ ? view_->devicePixelRatioF() : 1.0)).toSize();
}

QRectF ImageItem::shownPart() const
{
    // Item coordinates are centred on the origin, so half the picture's size is added to reach
    // picture pixels; the result is cut to the picture.
    const QPointF centreOffset(pictureSize_.width() / 2, pictureSize_.height() / 2);
    return mapFromScene(visibleSceneRect()).boundingRect().translated(centreOffset)
           & QRectF(QPointF(0, 0), QSizeF(pictureSize_));
}

bool ImageItem::coversWhatIsShown(const viewer::Picture& first) const
{
    // A first paint of another size does not belong to this picture.
    if (!first.decoded() || first.size != pictureSize_) {
        return false;
    }
    if (fitMode_) {
        // In fit mode it must cover the whole picture and be at least as wide as the picture is
        // drawn, or as the picture itself when that is narrower.
        return first.region == QRect(QPoint(0, 0), pictureSize_)
               && first.image.width() >= std::min(shownPixels().width(), pictureSize_.width());
    }
    return QRectF(first.region).contains(shownPart());
}

QRect ImageItem::firstPaintClip() const
{
    const QRect picture(QPoint(0, 0), pictureSize_);
    if (!view_) {
        return picture;
    }
    const QRectF shown = shownPart();
    // A screenful around what is shown, so a larger window still finds pixels there.
    const QSize screen = screenPixels(view_);
    QRectF around(QPointF(0, 0), QSizeF(std::max(shown.width(), qreal(screen.width())),
                                        std::max(shown.height(), qreal(screen.height()))));
    // Example: picture 8000x6000, screen 3840x2160, shown part 1000x800 centred at (500, 400): the
    // screenful centred there starts at (-1420, -680) and slides to (0, 0).
    around.moveCenter(shown.center());
    // Slid back inside the picture where it fits, rather than cut at its edge.
    around.moveLeft(std::max(0.0, std::min(around.left(), picture.width() - around.width())));
    around.moveTop(std::max(0.0, std::min(around.top(), picture.height() - around.height())));
    // A screenful wider than the picture starts at 0, and the intersection trims it to the
    // picture's bounds.
    return around.toAlignedRect() & picture;
}

void ImageItem::showFirstPaint(viewer::Picture picture)
{
    // Late results are dropped: the whole picture is in already, another path was loaded, or the
    // size no longer matches.
    if (whole_ || !awaitingWhole_ || !picture.decoded() || picture.size != pictureSize_) {
        return;
    }
    region_ = picture.region;
    colourSpace_ = picture.colourSpace;
    pixmap_ = QPixmap::fromImage(std::move(picture.image));
    // A preview made from earlier pixels no longer matches.
    preview_ = QImage();
    update();
}

void ImageItem::cancelFirstPaint()
{
    if (firstPaint_) {
        viewer::DecodeQueue::instance()->cancel(firstPaint_);
        firstPaint_ = 0;
    }
}

std::optional<viewer::Picture> ImageItem::wholePicture() const
{
    // Only a whole still picture is handed out; animations, placeholders, error pictures and first
    // paints give nothing.
    if (!whole_ || content_ != Content::Picture) {
        return std::nullopt;
    }
    viewer::Picture picture;
    picture.image = pixmap_.toImage();
    picture.size = pictureSize_;
    picture.region = region_;
    picture.format = format_;
    picture.colourSpace = colourSpace_;
    picture.preview = preview_;
    picture.previewBox = previewBox_;
    picture.status = viewer::PictureStatus::Decoded;
    picture.identity = identity_;
    return picture;
}

void ImageItem::showPicture(viewer::Picture picture, const QString& path)
{
    // Each picture shown here ends any first paint, any background wait and any animation.
    cancelFirstPaint();
    awaitingWhole_ = false;
    movie_.reset();
    sourcePath_ = path;
    identity_ = picture.identity;
    // An undecoded picture shows the error picture, keeping the same path.
    if (!picture.decoded()) {
        showErrorPicture(path);
        return;
    }
    // The missing-picture path counts as a placeholder, which isStale never reports.
    content_ = path == QLatin1String(img::kMissingPicturePath) ? Content::Placeholder
                                                               : Content::Picture;
    format_ = picture.format;
    colourSpace_ = picture.colourSpace;
    const bool whole = picture.fullResolution();
    const QSize size = picture.size;
    const QRect region = picture.region;
    // Moved in, the decoded pixels become the pixmap's without a copy.
    setPixmap(QPixmap::fromImage(std::move(picture.image)), size, region);
    whole_ = whole;
    // Restored after setPixmap, which clears preview_; a picture without a preview leaves it
    // empty.
    if (!picture.preview.isNull()) {
        preview_ = std::move(picture.preview);
        previewBox_ = picture.previewBox;
    }
}

bool ImageItem::startAnimation(const QString& path)
{
    // Each failure returns false before the item is touched, the movie going with its unique_ptr;
    // load then carries on with the still-picture route.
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
    // Clears the still picture; the geometry then comes from frameSize_ through pictureSize().
    setPixmap(QPixmap(), QSize(), QRect());
    whole_ = false;
    format_ = "gif";
    colourSpace_ = QColorSpace();
    sourcePath_ = path;
    identity_ = viewer::FileIdentity::ofPath(path);
    content_ = Content::Animation;
    movie_ = std::move(movie);
    connect(movie_.get(), &QMovie::frameChanged, this, &ImageItem::frameChanged);
    // Called once by hand, so frameSize_ and the geometry are set for the first frame.
    frameChanged();
    return true;
}

void ImageItem::showErrorPicture(const QString& path)
{
    sourcePath_ = path;
    content_ = path == QLatin1String(img::kMissingPicturePath) ? Content::Placeholder
                                                               : Content::ErrorPicture;
    format_.clear();
    colourSpace_ = QColorSpace();
    QPixmap error = QPixmap::fromImage(viewer::errorPicture());
    const QSize size = error.size();
    // The error picture's full rectangle is its region, so paint draws it unscaled; whole_ stays
    // false, so wholePicture gives nothing for it.
    setPixmap(std::move(error), size, QRect(QPoint(0, 0), size));
    whole_ = false;
}

void ImageItem::setPixmap(QPixmap pixmap, const QSize& pictureSize, const QRect& region)
{
    prepareGeometryChange();
    pixmap_ = std::move(pixmap);
    pictureSize_ = pictureSize;
    region_ = region;
    preview_ = QImage();
    frameSize_ = QSize();
    update();
}

void ImageItem::frameChanged()
{
    const QSize size = movie_->currentImage().size();
    // The geometry changes only when a frame's size differs from the last.
    if (size != frameSize_) {
        prepareGeometryChange();
        frameSize_ = size;
    }
    update();
}

bool ImageItem::isStale() const
{
    // Compares the file's identity now with the one taken when it was loaded; a rewritten file
    // reports stale.
    return content_ != Content::Placeholder && identity_ != viewer::FileIdentity::ofPath(sourcePath_);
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
    // An animation's size is that of its current frame.
    return movie_ ? frameSize_ : pictureSize_;
}

QImage ImageItem::preview(const QSize& box)
{
    if (movie_) {
        // Shrunk from the current frame on each call, never cached.
        return viewer::shrunkInto(movie_->currentImage(), box);
    }
    // A clipped first paint shows too little of the picture to stand for it.
    if (pixmap_.isNull() || region_ != QRect(QPoint(0, 0), pictureSize_)) {
        return QImage();
    }
    // Cached for one box; a different box makes it again.
    if (preview_.isNull() || previewBox_ != box) {
        preview_ = viewer::shrunkInto(pixmap_.toImage(), box);
        previewBox_ = box;
    }
    return preview_;
}

qint64 ImageItem::pictureBytes() const
{
    // Example: 4000x3000 at depth 32 is 48,000,000 bytes.
    const qint64 pixmapBytes =
        pixmap_.isNull() ? 0 : qint64(pixmap_.width()) * pixmap_.height() * pixmap_.depth() / 8;
    // A picture no larger than the preview box is its own preview, sharing its pixels.
    const bool ownPreview = !preview_.isNull() && preview_.size() != pixmap_.size();
    return pixmapBytes + (ownPreview ? preview_.sizeInBytes() : 0);
}

qint64 ImageItem::expectedBytes(const QString& path)
{
    // A picture over the budget is refused, not decoded: it needs no room.
    const viewer::Picture header = viewer::readHeader(path);
    // An unreadable header counts 0; otherwise four bytes per pixel.
    return header.decoded() ? pixelsOf(header.size) * kBytesPerPixel : 0;
}

void ImageItem::releasePicture()
{
    // Animations keep their frames. A still picture drops its pixels but keeps pictureSize_ and
    // sourcePath_, so its geometry stays and ensurePicture can bring the pixels back.
    if (movie_) {
        return;
    }
    cancelFirstPaint();
    pixmap_ = QPixmap();
    preview_ = QImage();
    whole_ = false;
    awaitingWhole_ = false;
    update();
}

void ImageItem::ensurePicture()
{
    if (movie_ || whole_) {
        return;
    }
    // Still waiting: the whole picture is taken if it came, or sent for again when the shelf has
    // none in flight.
    if (awaitingWhole_) {
        // Its decode may have been called off while another picture was shown.
        viewer::PictureShelf* shelf = viewer::PictureShelf::instance();
        if (std::optional<viewer::Picture> whole = shelf->take(sourcePath_)) {
            showPicture(std::move(*whole), sourcePath_);
        } else if (!shelf->has(sourcePath_)) {
            sendForWhole();
        }
        return;
    }
    if (pixmap_.isNull()) {
        // Released pixels are loaded again from the same path.
        load(sourcePath_);
    }
}

QRectF ImageItem::boundingRect() const
{
    const QSize size = pictureSize();
    if (!size.isValid()) {
        return QRectF();
    }
    // Centred on the origin with integer halves: 5x3 gives (-2, -1, 5, 3).
    return QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height());
}

void ImageItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QPoint origin(-pictureSize_.width() / 2, -pictureSize_.height() / 2);
    // A pixmap of the picture's size is drawn one to one; a smaller one, a first paint, is
    // stretched into its region; with no pixmap the movie's frame is drawn centred.
    if (!pixmap_.isNull() && pixmap_.size() == pictureSize_) {
        painter->drawPixmap(origin, pixmap_);
    } else if (!pixmap_.isNull()) {
        // A first paint: a part, or the whole at a reduced size, drawn where it belongs.
        painter->drawPixmap(QRectF(region_.translated(origin)), pixmap_, QRectF(pixmap_.rect()));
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
    // 90 and 270 both give 90 and swap the axes, and a negative angle such as -90 swaps them too;
    // an animation's axes are never swapped.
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
    // The viewport's last pixel is at width - 1; the bounding rect covers a turned view transform.
    return view_->mapToScene(QRect(0, 0, viewport.width() - 1, viewport.height() - 1))
        .boundingRect();
}

void ImageItem::slot_setQGraphicsViewWH(bool dest, int nwidth, int nheight, bool oneImage)
{
    // With oneImage the previous mode is kept and the item is only refitted.
    if (!oneImage) {
        fitMode_ = dest;
    }
    const QSizeF size = turnedSize();
    // Example: a 1000x800 view and a 4000x2000 picture give min(0.25, 0.4) = 0.25.
    fitScale_ = std::min(nwidth / size.width(), nheight / size.height());
    const QRectF visible = visibleSceneRect();
    // Truncated to whole scene units.
    const QPointF centre(int(visible.center().x()), int(visible.center().y()));
    if (fitMode_) {
        setScale(fitScale_);
        setPos(centre);
        sendForFirstPaint();
        return;
    }
    // Original size is one picture pixel per device pixel, on a screen of two device pixels
    // per pixel too, as the percentage's 100% says.
    const double original = 1.0 / (view_ ? view_->devicePixelRatioF() : 1.0);
    // Example: on a view of ratio 2 the scale is 0.5.
    setScale(original);
    // A long picture taller than the view at original size has its top aligned with the view's top
    // rather than being centred.
    const bool longPicture = !isAnimated() && img::ImgBrowserMgr::instance()->isLongImage()
                             && nheight < size.height() * original;
    if (longPicture) {
        moveBy(0, visible.top() - sceneBoundingRect().top());
    } else {
        setPos(centre);
    }
    sendForFirstPaint();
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
    // Each axis is pulled back so at least kKeepVisible of the picture stays inside the view.
    // Example: view left 0 and picture right 30 give dx = 20, bringing the picture's right edge to
    // 50.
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
    // A drag brings in parts a first paint may have left out.
    ensureFullResolution();
    setCursor(Qt::ClosedHandCursor);
    QGraphicsObject::mousePressEvent(event);
    if (event->button() == Qt::RightButton) {
        // The right button opens the item's menu at the pointer's screen position.
        openMenu(event->screenPos());
    }
    event->accept();
}

QWidget* ImageItem::menu() const
{
    return menu_.data();
}

void ImageItem::openMenu(const QPoint& globalPos)
{
    // The menu is made by menuFactory_ at the first right-click and kept; without a factory there
    // is none.
    if (!menu_ && menuFactory_) {
        menu_ = menuFactory_(*this, view_);
    }
    if (!menu_) {
        return;
    }
    menu_->move(globalPos);
    menu_->show();
}

void ImageItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // Each move during a drag emits sig_aerialView with empty text.
    emit sig_aerialView(QString(), false);
    QGraphicsObject::mouseMoveEvent(event);
}

void ImageItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    setCursor(Qt::OpenHandCursor);
    // On release the picture is pulled back into view before the base handler ends the drag.
    slot_moveItem();
    QGraphicsObject::mouseReleaseEvent(event);
}
