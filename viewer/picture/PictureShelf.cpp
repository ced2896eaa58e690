/*
 * Keeps decoded pictures by path and tracks the decodes still on their way through DecodeQueue
 * tickets: whole pictures in held_ and coming_, quick first paints in firstPaints_ and
 * firstPaintsComing_. A decode's callback moves its result from the coming map into the held map,
 * and for whole pictures it emits arrived(). Every hand-out first calls dropStale(), so a picture
 * whose file identity no longer matches the path is discarded, never returned. keepOnly() and
 * forget() cancel tickets and erase entries in all four maps. fetchForOpening() reads the header
 * first, may send a clipped first paint, and chains the whole fetch after it.
 */
#include "picture/PictureShelf.h"

#include <QGuiApplication>
#include <QScreen>

#include "model/ImgBrowserMgr.h"
#include "picture/PictureFormats.h"

namespace viewer {

namespace {

// 2^21 = 2,097,152 pixels; a 1920 x 1080 picture (2,073,600) stays under it and is decoded on the
// spot.
constexpr qint64 kDecodeAtOncePixels = qint64(1) << 21;
// Only for the estimate handed to fetch(): a 4000 x 3000 header expects 48,000,000 bytes.
constexpr qint64 kBytesPerPixel = 4;
// A first paint is worth its own decode only when it is at most this part of the picture.
constexpr double kFirstPaintShare = 0.5;

// The file still is the one the picture was decoded from (a failed decode included: a file
// that was half copied then may read now).
bool isCurrent(const Picture& picture, const QString& path)
{
    // Compares the identity taken when the file was opened for decoding with a fresh one from the
    // path.
    return picture.identity == FileIdentity::ofPath(path);
}

qint64 pixelsOf(const QSize& size)
{
    // An invalid size counts as zero, so a header without a size is never decoded in the
    // background and expects no bytes.
    return size.isValid() ? qint64(size.width()) * size.height() : 0;
}

// The screenful a run opens with at original size: centred, or the top of a long picture.
QRect openingClip(const QSize& picture, const QSize& screen, bool longPicture)
{
    // Example: a 6000 x 4000 picture on a 2560 x 1440 screen gives a 2560 x 1440 clip at (1720,
    // 1280); a picture smaller than the screen gives the whole picture at (0, 0).
    QRect clip(QPoint(0, 0), screen.boundedTo(picture));
    // A long picture taller than the screen starts at its top edge instead of being centred
    // vertically.
    const int top = longPicture && picture.height() > screen.height() ? 0 : (picture.height() - clip.height()) / 2;
    clip.moveTopLeft(QPoint((picture.width() - clip.width()) / 2, top));
    return clip;
}

}  // namespace

bool decodesInBackground(const Picture& header)
{
    return header.decoded() && pixelsOf(header.size) > kDecodeAtOncePixels;
}

qint64 pictureBytes(const Picture& picture)
{
    // A preview sharing the image's data has the same cache key and is not counted twice; a null
    // preview adds nothing.
    return picture.image.sizeInBytes()
           + (picture.preview.cacheKey() == picture.image.cacheKey() ? 0 : picture.preview.sizeInBytes());
}

PictureShelf* PictureShelf::instance()
{
    // A plain pointer: nothing of it runs at process exit.
    static PictureShelf* shelf = nullptr;
    if (!shelf) {
        shelf = new PictureShelf(DecodeQueue::instance(), QCoreApplication::instance());
        // Clears the static pointer when the application object deletes the shelf, so a later call
        // builds a new one.
        QObject::connect(shelf, &QObject::destroyed, [] { shelf = nullptr; });
    }
    return shelf;
}

PictureShelf::PictureShelf(DecodeQueue* queue, QObject* parent) : QObject(parent), queue_(queue) {}

PictureShelf::~PictureShelf()
{
    // queue_ is null once the queue was destroyed first; cancelling tickets then would call
    // through a dead object.
    if (queue_) {
        keepOnly(QStringList());
    }
}

void PictureShelf::fetch(const QString& path, int priority, qint64 expectedBytes, const QSize& previewBox)
{
    // Dropped first, so a held picture of a changed file does not stop a new decode.
    dropStale(path);
    if (held_.count(path)) {
        return;
    }
    const auto found = coming_.find(path);
    if (found != coming_.end()) {
        // Priority is only ever raised here, never lowered.
        if (found->second.priority < priority) {
            found->second.priority = priority;
            queue_->reprioritize(found->second.ticket, priority);
        }
        return;
    }
    Coming coming;
    coming.priority = priority;
    coming.bytes = expectedBytes;
    coming.previewBox = previewBox;
    start(path, coming);
}

void PictureShelf::start(const QString& path, Coming coming)
{
    PictureRequest request;
    request.previewInto = coming.previewBox;
    coming.ticket = queue_->decode(path, request, coming.priority, DecodeQueue::Lane::Pictures, this,
                                   [this, path](Picture picture) { land(path, std::move(picture)); });
    coming_[path] = coming;
}

void PictureShelf::land(const QString& path, Picture picture)
{
    coming_.erase(path);
    // A cancelled decode leaves the path neither held nor coming, so a later fetch starts it
    // again; undecodable results are held and announced like decoded ones.
    if (picture.status == PictureStatus::Cancelled) {
        return;
    }
    held_[path] = std::move(picture);
    emit arrived(path);
}

void PictureShelf::fetchForOpening(const QString& path)
{
    const Picture header = readHeader(path);
    // An unreadable picture shows the error picture at once; an animation reads its own file.
    if (!header.decoded() || header.format == "gif") {
        return;
    }
    const qint64 bytes = pixelsOf(header.size) * kBytesPerPixel;
    const QScreen* screen = QGuiApplication::primaryScreen();
    PictureRequest request;
    // Example: a 6000 x 4000 JPEG (24,000,000 pixels) gets the opening clip; smaller pictures and
    // other formats do not.
    if (screen && decodesInBackground(header) && decodesReducedCheaply(header.format)) {
        request.clip = openingClip(header.size, screen->size() * screen->devicePixelRatio(),
                                   img::ImgBrowserMgr::instance()->isLongImage());
    }
    // The 2560 x 1440 clip is 3,686,400 pixels: about 15% of 6000 x 4000, so it gets a first
    // paint, but about 61% of 3000 x 2000, so only the whole picture is fetched.
    if (!request.clip.isValid() || pixelsOf(request.clip.size()) > kFirstPaintShare * pixelsOf(header.size)) {
        fetch(path, DecodeQueue::kWhole, bytes);
        return;
    }
    // One after the other: the window being built needs the other core.
    fetchFirstPaint(path, request, [this, path, bytes] { fetch(path, DecodeQueue::kWhole, bytes); });
}

void PictureShelf::fetchFirstPaint(const QString& path, const PictureRequest& request,
                                   const std::function<void()>& then)
{
    dropStale(path);
    // Only one first paint per path, pending or waiting.
    if (firstPaintsComing_.count(path) || firstPaints_.count(path)) {
        return;
    }
    firstPaintsComing_[path] = queue_->decode(path, request, DecodeQueue::kFirstPaint, DecodeQueue::Lane::Pictures,
                                              this, [this, path, then](Picture picture) {
                                                  firstPaintsComing_.erase(path);
                                                  // A failed first paint is not kept, but `then` still
                                                  // runs so the whole fetch is sent.
                                                  if (picture.decoded()) {
                                                      firstPaints_[path] = std::move(picture);
                                                  }
                                                  if (then) {
                                                      then();
                                                  }
                                              });
}

void PictureShelf::put(const QString& path, Picture picture)
{
    // Only a whole picture of the file as it is now is accepted; anything else is silently
    // dropped.
    if (picture.fullResolution() && isCurrent(picture, path)) {
        held_[path] = std::move(picture);
    }
}

bool PictureShelf::has(const QString& path) const
{
    const auto found = held_.find(path);
    // A decode on its way counts without an identity check.
    return (found != held_.end() && isCurrent(found->second, path)) || coming_.count(path);
}

void PictureShelf::dropStale(const QString& path)
{
    const auto held = held_.find(path);
    if (held != held_.end() && !isCurrent(held->second, path)) {
        held_.erase(held);
    }
    const auto first = firstPaints_.find(path);
    if (first != firstPaints_.end() && !isCurrent(first->second, path)) {
        firstPaints_.erase(first);
    }
}

void PictureShelf::forget(const QString& path)
{
    const auto coming = coming_.find(path);
    if (coming != coming_.end()) {
        queue_->cancel(coming->second.ticket);
        coming_.erase(coming);
    }
    const auto first = firstPaintsComing_.find(path);
    if (first != firstPaintsComing_.end()) {
        queue_->cancel(first->second);
        firstPaintsComing_.erase(first);
    }
    held_.erase(path);
    firstPaints_.erase(path);
}

std::optional<Picture> PictureShelf::take(const QString& path)
{
    dropStale(path);
    const auto found = held_.find(path);
    if (found == held_.end()) {
        return std::nullopt;
    }
    Picture picture = std::move(found->second);
    held_.erase(found);
    // A first paint still to come is of no use once the whole picture is there.
    const auto first = firstPaintsComing_.find(path);
    if (first != firstPaintsComing_.end()) {
        queue_->cancel(first->second);
        firstPaintsComing_.erase(first);
    }
    firstPaints_.erase(path);
    return picture;
}

std::optional<Picture> PictureShelf::takeFirstPaint(const QString& path)
{
    const auto first = firstPaintsComing_.find(path);
    if (first != firstPaintsComing_.end()) {
        // Asked for because the picture is needed now: it is nearly there, or soon decoded here.
        Picture picture = queue_->wait(first->second);
        firstPaintsComing_.erase(first);
        if (picture.decoded()) {
            firstPaints_[path] = std::move(picture);
        }
    }
    dropStale(path);
    const auto found = firstPaints_.find(path);
    if (found == firstPaints_.end()) {
        return std::nullopt;
    }
    Picture picture = std::move(found->second);
    firstPaints_.erase(found);
    return picture;
}

Picture PictureShelf::waitFor(const QString& path)
{
    // Computed before waiting, since the wait and take() below may empty both maps.
    const bool known = held_.count(path) || coming_.count(path);
    const auto found = coming_.find(path);
    if (found != coming_.end()) {
        Picture picture = queue_->wait(found->second.ticket);
        coming_.erase(path);
        if (picture.status != PictureStatus::Cancelled) {
            held_[path] = std::move(picture);
        }
    }
    if (std::optional<Picture> picture = take(path)) {
        return *picture;
    }
    if (known) {
        // Decoded synchronously, whole and unscaled, when the shelf's picture was stale or its
        // decode was cancelled.
        return loadPicture(path);  // what was there is of a file changed since
    }
    Picture none;
    // Neither held nor coming: nothing was ever asked for this path.
    none.status = PictureStatus::Cancelled;
    return none;
}

void PictureShelf::keepOnly(const QStringList& paths)
{
    for (auto it = coming_.begin(); it != coming_.end();) {
        if (paths.contains(it->first)) {
            ++it;
        } else {
            queue_->cancel(it->second.ticket);
            it = coming_.erase(it);
        }
    }
    for (auto it = firstPaintsComing_.begin(); it != firstPaintsComing_.end();) {
        if (paths.contains(it->first)) {
            ++it;
        } else {
            queue_->cancel(it->second);
            it = firstPaintsComing_.erase(it);
        }
    }
    for (auto it = held_.begin(); it != held_.end();) {
        // erase() returns the next iterator, so both branches advance.
        it = paths.contains(it->first) ? std::next(it) : held_.erase(it);
    }
    for (auto it = firstPaints_.begin(); it != firstPaints_.end();) {
        it = paths.contains(it->first) ? std::next(it) : firstPaints_.erase(it);
    }
}

qint64 PictureShelf::heldBytes() const
{
    qint64 bytes = 0;
    for (const auto& entry : held_) {
        // Counts the pixels actually held, while comingBytes() sums the callers' estimates.
        bytes += pictureBytes(entry.second);
    }
    for (const auto& entry : firstPaints_) {
        bytes += pictureBytes(entry.second);
    }
    return bytes;
}

qint64 PictureShelf::comingBytes() const
{
    qint64 bytes = 0;
    for (const auto& entry : coming_) {
        bytes += entry.second.bytes;
    }
    return bytes;
}

}  // namespace viewer
