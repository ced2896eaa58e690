#include "view/ImageShowForm.h"

#include "ui_ImageShowForm.h"

#include <algorithm>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>

#include <cerrno>

#include <fcntl.h>

#include "model/ImageRecord.h"
#include "model/ImgBrowserMgr.h"
#include "tessel/bridge.h"
#include "tessel/utils.h"
#include "skin/MessageBoxes.h"
#include "skin/SkinMgr.h"
#include "view/AerialViewForm.h"
#include "view/GraphicsScene.h"
#include "view/GraphicsView.h"
#include "view/ImageItem.h"
#include "picture/FolderListing.h"
#include "picture/PictureFormats.h"
#include "picture/PictureShelf.h"
#include "picture/PictureWriter.h"
#include "picture/TurnedFile.h"

namespace {

const QRectF kSceneRect(0, 0, 2000, 2000);
constexpr int kAerialDelayMs = 100;
constexpr double kFitTolerance = 0.5;  // scene units

const char* const kSaveQuestion = "保存后直接覆盖原文件，是否确认保存";
const char* const kReplaceQuestion = "当前文件存在,是否替换?";
const char* const kSaved = "保存成功！";
const char* const kNewerFileQuestion = "文件已被其他程序修改，是否用当前显示的图片替换较新的文件?";
const char* const kFileGoneQuestion = "原文件已被删除或移走，是否用当前显示的图片重新保存?";
const char* const kCannotWriteFormat = "保存失败！无法以此格式写入，请使用另存为";
const char* const kOnlyOnePicture = "当前列表中只有一张图片";
const char* const kCannotSaveUnreadable = "图片无法读取，不能保存";
const char* const kCannotSaveAnimated = "动态图片不能保存";
const char* const kCannotSaveOverOriginal = "此格式不能覆盖保存，请使用另存为";
const char* const kCannotShareUnreadable = "图片无法读取，不能分享";
const char* const kCannotShareAnimated = "动态图片不能分享";
const char* const kCannotRotateAnimated = "动态图片不能旋转";

constexpr qint64 kBytesPerPixel = 4;
// How long a file must stay quiet after a change before it is shown again.
constexpr int kReloadDelayMs = 150;
// How long after a picture is shown its neighbours start decoding: time for its paint.
constexpr int kPreloadDelayMs = 25;

const char* const kWindowedViewStyle = "QWidget#graphicsView {background-color:#E6E6E6;}";
const char* const kFullScreenViewStyle = "QWidget#graphicsView {background-color:#000000;}";
const char* const kArrowStyle =
    "QPushButton#pushButton_pro, QPushButton#pushButton_next {"
    "min-width:92px; max-width:92px; min-height:92px; max-height:92px;"
    "color:transparent; background-color:transparent;}"
    "QPushButton#pushButton_pro {image:url(:/themes/brown/center/turnleft.png);}"
    "QPushButton#pushButton_pro:hover {image:url(:/themes/brown/center/turnleft_hover.png);}"
    "QPushButton#pushButton_pro:pressed {image:url(:/themes/brown/center/turnleft_press.png);}"
    "QPushButton#pushButton_next {image:url(:/themes/brown/center/turnright.png);}"
    "QPushButton#pushButton_next:hover {image:url(:/themes/brown/center/turnright_hover.png);}"
    "QPushButton#pushButton_next:pressed {image:url(:/themes/brown/center/turnright_press.png);}";

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A question with two buttons over the viewer's window; true only when `yes` was clicked.
bool ask(QWidget* over, const char* question, const char* yes)
{
    return viewer::askUser(over, text(question), text(yes));
}

// The file's bytes and which file they came from; no identity when it could not be read whole
// (`error` then says why, 0 when it changed while it was read).
struct FileContent {
    QByteArray bytes;
    viewer::FileIdentity identity;
    int error = 0;
};

FileContent readFile(const QString& path)
{
    FileContent content;
    QFile file(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        content.error = errno;
        return content;
    }
    const viewer::FileIdentity before = viewer::FileIdentity::ofDescriptor(fd);
    content.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || viewer::FileIdentity::ofDescriptor(fd) != before) {
        return FileContent();
    }
    content.identity = before;
    return content;
}

// One name per format, as the writers know them.
QByteArray normalFormat(const QByteArray& format)
{
    const QByteArray name = format.toLower();
    return name == "jpg" ? QByteArray("jpeg") : name == "tif" ? QByteArray("tiff") : name;
}

QString withPngEnding(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot > slash + 1 ? path.left(dot) : path) + QStringLiteral(".png");
}

QString samePathKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// 32-bit pixels; an opaque picture leaves out the alpha channel, which would only make its PNG
// larger and slower to write.
QImage forWriting(const QImage& picture)
{
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32
                                                             : QImage::Format_RGB32);
}

qint64 bytesOf(const viewer::Picture& header)
{
    return header.size.isValid() ? qint64(header.size.width()) * header.size.height() * kBytesPerPixel : 0;
}

}  // namespace

ImageShowForm::ImageShowForm(QWidget* parent)
    : QWidget(parent),
      ui(std::make_unique<Ui::ImageShowForm>()),
      shelf_(viewer::PictureShelf::instance()),
      cache_(ItemCache::kDefaultBudget, shelf_),
      folderListing_(new viewer::FolderListing(viewer::walkedPatterns(), this))
{
    ui->setupUi(this);
    SkinMgr::applyStyle(SkinMgr::kImageShow, this);
    setUpScene();

    reloadTimer_.setSingleShot(true);
    reloadTimer_.setInterval(kReloadDelayMs);
    connect(&reloadTimer_, &QTimer::timeout, this, &ImageShowForm::reloadIfChanged);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &reloadTimer_, qOverload<>(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &reloadTimer_, qOverload<>(&QTimer::start));
    preloadTimer_.setSingleShot(true);
    preloadTimer_.setInterval(kPreloadDelayMs);
    connect(&preloadTimer_, &QTimer::timeout, this, &ImageShowForm::startPreloads);

    GraphicsView* view = ui->graphicsView;
    connect(view, &GraphicsView::sig_leftPro, this, &ImageShowForm::slot_leftPro);
    connect(view, &GraphicsView::sig_rightNext, this, &ImageShowForm::slot_rightNext);
    connect(view, &GraphicsView::sig_scaling, this, &ImageShowForm::slot_scaling);
    connect(view, &GraphicsView::sig_addImage, this, &ImageShowForm::sig_addImage);
    connect(view, &GraphicsView::sig_showQuit, this, &ImageShowForm::sig_showQuit);
    connect(img::ImgBrowserMgr::instance(), &img::ImgBrowserMgr::sig_aerialView, this,
            qOverload<QString, bool>(&ImageShowForm::slot_aerialView));
}

ImageShowForm::~ImageShowForm()
{
    // Items leave the scene before the scene (a child) goes, so each is deleted once.
    currentItem_ = nullptr;
    cache_.clear();
}

GraphicsView* ImageShowForm::view() const
{
    return ui->graphicsView;
}

void ImageShowForm::setUpScene()
{
    GraphicsView* view = ui->graphicsView;
    if (!scene_) {
        scene_ = new GraphicsScene(view, this);
    }
    scene_->setSceneRect(kSceneRect);
    // Centred on the origin, where items are placed; fixed from now on.
    const int w = view->width();
    const int h = view->height();
    view->setSceneRect(-w / 2, -h / 2, w, h);
    view->setScene(scene_);
    view->setFocus(Qt::OtherFocusReason);
    if (!aerial_) {
        aerial_ = new AerialViewForm(this);
        connect(aerial_, &AerialViewForm::sig_moveImage, this, &ImageShowForm::slot_moveImage);
        aerial_->hide();
    }
}

ImageItem* ImageShowForm::createItem(int id)
{
    const img::ImageRecord* record = img::ImgBrowserMgr::instance()->record(id);
    // A picture already on the shelf, or on its way there, is counted and sent for: its file
    // is not read again.
    if (record && !shelf_->has(record->path())) {
        // One read of the header serves both: the room it needs and how it is decoded.
        const viewer::Picture header = viewer::readHeader(record->path());
        // A picture over the budget is refused, not decoded: it needs no room.
        cache_.makeRoomFor(header.decoded() ? bytesOf(header) : 0);
        fetchWhole(record->path(), header);
    }
    auto owned = std::make_unique<ImageItem>(id, ui->graphicsView);
    ImageItem* item = owned.get();
    item->setMenuFactory(menuFactory_);
    cache_.insert(std::move(owned));
    connect(item, &ImageItem::sig_full, this, &ImageShowForm::sig_full);
    connect(item, &ImageItem::sig_setTop, this, &ImageShowForm::sig_setTop);
    connect(item, &ImageItem::sig_add, this, &ImageShowForm::sig_add);
    connect(item, &ImageItem::sig_share, this, &ImageShowForm::slot_share);
    connect(item, &ImageItem::sig_saveImage, this, qOverload<>(&ImageShowForm::slot_save));
    connect(item, &ImageItem::sig_saveAsImage, this, &ImageShowForm::slot_saveAs);
    connect(item, &ImageItem::sig_aerialView, this,
            qOverload<QString, bool>(&ImageShowForm::slot_aerialView));
    connect(this, &ImageShowForm::sig_srcSize, item,
            qOverload<bool, int, int>(&ImageItem::slot_setQGraphicsViewWH));
    connect(item, &ImageItem::sig_fullResolution, this, [this, item] { wholeShown(item); });
    return item;
}

void ImageShowForm::fetchWhole(const QString& path, const viewer::Picture& header)
{
    // An animation is read from its file frame by frame.
    if (viewer::decodesInBackground(header) && header.format != "gif") {
        shelf_->fetch(path, viewer::DecodeQueue::kWhole, bytesOf(header), previewBox());
    }
}

QSize ImageShowForm::previewBox() const
{
    return aerial_ ? aerial_->previewSize() : QSize();
}

void ImageShowForm::wholeShown(ImageItem* item)
{
    if (item != currentItem_) {
        return;
    }
    renderThumbnail();
    if (item->isBad()) {
        emit sig_badImage();
    }
    slot_aerialView(QString(), false);
    preloadNeighbours();
}

std::vector<ImageShowForm::Neighbour> ImageShowForm::neighbours() const
{
    std::vector<Neighbour> found;
    const auto add = [&](int id, const QString& path) {
        const bool known = std::any_of(found.begin(), found.end(),
                                       [&](const Neighbour& n) { return n.path == path; });
        if (!path.isEmpty() && path != currentItem_->sourcePath() && !known) {
            found.push_back({id, path});
        }
    };
    const img::ImgBrowserMgr::RecordTable& table = img::ImgBrowserMgr::instance()->records();
    if (table.size() == 1) {
        const QString path = table.begin()->second->path();
        add(-1, folderNeighbour(path, true, nullptr));
        add(-1, folderNeighbour(path, false, nullptr));
        return found;
    }
    const auto at = table.find(currentId_);
    if (at == table.end()) {
        return found;
    }
    const auto next = std::next(at) == table.end() ? table.begin() : std::next(at);
    const auto previous = at == table.begin() ? std::prev(table.end()) : std::prev(at);
    add(next->first, next->second->path());
    add(previous->first, previous->second->path());
    return found;
}

void ImageShowForm::preloadNeighbours()
{
    if (!currentItem_) {
        return;
    }
    const std::vector<Neighbour> wanted = neighbours();
    QStringList kept{currentItem_->sourcePath()};
    for (const Neighbour& neighbour : wanted) {
        kept << neighbour.path;
    }
    // Whatever the walk has left behind is called off at once, so fast walking queues nothing.
    shelf_->keepOnly(kept);
    // The shown picture's own decode comes first: neighbours follow once it is whole
    // (wholeShown), and once it is painted, as new decodes would take the CPU from the paint.
    preloadsDue_.clear();
    if (currentItem_->isLoading()) {
        preloadTimer_.stop();
        return;
    }
    preloadsDue_ = wanted;
    preloadTimer_.start();
}

void ImageShowForm::startPreloads()
{
    const std::vector<Neighbour> due = std::move(preloadsDue_);
    preloadsDue_.clear();
    if (!currentItem_ || currentItem_->isLoading()) {
        return;
    }
    for (const Neighbour& neighbour : due) {
        preload(neighbour);
    }
}

void ImageShowForm::preload(const Neighbour& neighbour)
{
    const ImageItem* item = neighbour.id >= 0 ? cache_.find(neighbour.id) : nullptr;
    if ((item && item->holdsPicture()) || shelf_->has(neighbour.path)) {
        return;
    }
    // Small pictures decode at once when shown; animations read their file frame by frame.
    const viewer::Picture header = viewer::readHeader(neighbour.path);
    if (!viewer::decodesInBackground(header) || header.format == "gif") {
        return;
    }
    const qint64 bytes = bytesOf(header);
    cache_.makeRoomFor(bytes);
    if (cache_.heldBytes() + bytes <= cache_.budget()) {
        shelf_->fetch(neighbour.path, viewer::DecodeQueue::kPreload, bytes, previewBox());
    }
}

void ImageShowForm::showImage(int id, bool fit)
{
    currentId_ = id;
    slot_src();
    ImageItem* item = cache_.find(id);
    if (!item) {
        item = createItem(id);
    } else if (item->isStale()) {
        item->reloadRecord();  // its file changed since it was shown last
    }
    item->ensurePicture();
    // A cached item may still be turned from its last showing; it is placed upright.
    item->setRotation(0);
    rotation_ = 0;
    item->slot_setQGraphicsViewWH(fit, width(), height(), false);
    if (currentItem_ != item) {
        if (currentItem_) {
            scene_->removeItem(currentItem_);
        }
        scene_->addItem(item);
        currentItem_ = item;
    }
    cache_.shown(id);
    renderThumbnail();
    if (item->isBad()) {
        emit sig_badImage();
    }
    QTimer::singleShot(kAerialDelayMs, this, [this] { slot_aerialView(QStringLiteral("100%"), false); });
    preloadNeighbours();
    watchShown();
    emit sig_shownFileChanged();
}

QString ImageShowForm::shownFileName() const
{
    const img::ImageRecord* record = currentItem_ ? img::ImgBrowserMgr::instance()->record(currentId_) : nullptr;
    return record ? record->name() : QString();
}

void ImageShowForm::placeShown(bool fit, bool keepFitMode)
{
    currentItem_->slot_setQGraphicsViewWH(fit, width(), height(), keepFitMode);
}

void ImageShowForm::resetRotation()
{
    rotation_ = 0;
    currentItem_->setRotation(0);
}

void ImageShowForm::slot_zoom(bool amplification)
{
    if (currentItem_) {
        currentItem_->ensureFullResolution();
        ui->graphicsView->slot_zoom(amplification ? 1 : -1);
    }
}

void ImageShowForm::slot_rotate(bool left)
{
    if (!currentItem_) {
        return;
    }
    if (currentItem_->isAnimated()) {
        emit sig_endOrBegin(text(kCannotRotateAnimated));
        return;
    }
    rotation_ = left ? (rotation_ - 90 < 0 ? 270 : rotation_ - 90)
                     : (rotation_ + 90 > 359 ? 0 : rotation_ + 90);
    currentItem_->setRotation(rotation_);
    // Turning always shows the whole picture, fitted and centred at factor 1.
    placeShown(true, false);
    ui->graphicsView->slot_src();
    emit sig_scaling(true, QStringLiteral("100%"));
    placeShown(true, false);
    renderThumbnail();
}

bool ImageShowForm::writesOwnFormat() const
{
    return viewer::isWrittenFormat(currentItem_->format());
}

QString ImageShowForm::refusal(const QString& unreadable, const QString& animated) const
{
    if (currentItem_->isBad()) {
        return unreadable;
    }
    return currentItem_->isAnimated() ? animated : QString();
}

bool ImageShowForm::slot_save(bool quit)
{
    if (!currentItem_) {
        return true;
    }
    const QString refused = refusal(text(kCannotSaveUnreadable), text(kCannotSaveAnimated));
    if (!refused.isEmpty()) {
        if (!quit) {
            emit sig_endOrBegin(refused);
        }
        return true;
    }
    // Nothing changed, so quitting keeps the file exactly as it is.
    if (quit && rotation_ == 0) {
        return true;
    }
    // Written in another format, a camera's RAW, a layered document or an icon would be lost.
    if (!writesOwnFormat()) {
        emit sig_endOrBegin(text(kCannotSaveOverOriginal));
        return false;
    }
    if (!quit && !ask(this, kSaveQuestion, "保存")) {
        return false;
    }
    return writeTo(currentItem_->sourcePath(), normalFormat(currentItem_->format()));
}

void ImageShowForm::slot_save()
{
    slot_save(false);
}

void ImageShowForm::slot_saveAs(QString url)
{
    if (!currentItem_ || url.isEmpty()) {
        return;
    }
    const QString refused = refusal(text(kCannotSaveUnreadable), text(kCannotSaveAnimated));
    if (!refused.isEmpty()) {
        emit sig_endOrBegin(refused);
        return;
    }
    if (!writesOwnFormat() && samePathKey(url) == samePathKey(currentItem_->sourcePath())) {
        emit sig_endOrBegin(text(kCannotSaveOverOriginal));
        return;
    }
    QByteArray format;
    const QString target = saveAsTarget(url, &format);
    writeTo(target, format);
}

QString ImageShowForm::saveAsTarget(const QString& requested, QByteArray* format) const
{
    const QByteArray own = normalFormat(currentItem_->format());
    if (samePathKey(requested) == samePathKey(currentItem_->sourcePath())) {
        *format = own;
        return requested;
    }
    *format = viewer::writtenFormatOfName(requested);
    if (!format->isEmpty()) {
        return requested;
    }
    if (viewer::isWrittenFormat(own)) {
        *format = own;
        return requested;
    }
    // PNG data under a RAW or PSD name would pass for what it is not.
    *format = "png";
    return withPngEnding(requested);
}

bool ImageShowForm::writeTo(const QString& target, const QByteArray& format)
{
    const QString source = currentItem_->sourcePath();
    const bool overSource = samePathKey(target) == samePathKey(source);
    const FileContent file = readFile(source);
    // A file that is there but may not be read is no newer file: the save fails, and says why.
    if (file.error && file.error != ENOENT) {
        viewer::tellUser(this, viewer::Sign::Warning, viewer::writeFailureMessage({viewer::failureOf(file.error), file.error}));
        return false;
    }
    const bool changed = !file.identity.valid() || file.identity != currentItem_->fileIdentity();
    // What is shown is no longer what the file holds: only the person may put it back over.
    if (overSource && changed) {
        const bool gone = file.error == ENOENT;
        if (!ask(this, gone ? kFileGoneQuestion : kNewerFileQuestion, gone ? "保存" : "替换")) {
            return false;
        }
    }
    const viewer::FileIdentity replaced = viewer::FileIdentity::ofPath(target);
    if (!overSource && replaced.valid() && !ask(this, kReplaceQuestion, "替换")) {
        return false;
    }
    const QByteArray bytes = bytesToSave(format, file.bytes, changed);
    if (bytes.isEmpty()) {
        viewer::tellUser(this, viewer::Sign::Warning, text(kCannotWriteFormat));
        return false;
    }
    // The file the person saw, or agreed to replace, and no other.
    const viewer::FileIdentity expected =
        overSource ? (changed ? file.identity : currentItem_->fileIdentity()) : replaced;
    const viewer::WriteResult written = viewer::writeFileReplacing(target, bytes, expected);
    if (!written.ok()) {
        viewer::tellUser(this, viewer::Sign::Warning, viewer::writeFailureMessage(written));
        return false;
    }
    shelf_->forget(target);
    viewer::tellUser(this, viewer::Sign::Information, text(kSaved));
    if (!currentItem_) {
        return true;  // removed while the box was open
    }
    if (overSource) {
        currentItem_->reloadRecord();
        cache_.changed(currentItem_->id());
    }
    resetRotation();
    placeShown(currentItem_->fitMode(), true);
    renderThumbnail();
    watchShown();
    if (overSource) {
        emit sig_saveUpdate();
    }
    return true;
}

QByteArray ImageShowForm::bytesToSave(const QByteArray& format, const QByteArray& fileBytes, bool changed) const
{
    if (changed) {
        return viewer::encodedPicture(shownUpright(), format, rotation_);
    }
    if (format == normalFormat(currentItem_->format())) {
        return viewer::turnedFile(fileBytes, format, rotation_);
    }
    return viewer::encodedPicture(viewer::decodedUpright(fileBytes), format, rotation_);
}

QImage ImageShowForm::renderImage(int rotation) const
{
    if (!currentItem_ || currentItem_->isBad() || currentItem_->isAnimated()) {
        return QImage();
    }
    currentItem_->ensureFullResolution();
    if (currentItem_->pixmap().isNull() || !currentItem_->hasFullResolution()) {
        return QImage();
    }
    return forWriting(viewer::turnedPicture(currentItem_->pixmap().toImage(), rotation));
}

QImage ImageShowForm::shownUpright() const
{
    QImage shown = renderImage(0);
    const QColorSpace declared = currentItem_ ? currentItem_->colourSpace() : QColorSpace();
    // The screen shows it converted to sRGB.
    if (!shown.isNull() && declared.isValid() && declared != QColorSpace(QColorSpace::SRgb)) {
        shown.setColorSpace(QColorSpace::SRgb);
    }
    return shown;
}

void ImageShowForm::watchShown()
{
    const QStringList watched = watcher_.files() + watcher_.directories();
    if (!watched.isEmpty()) {
        watcher_.removePaths(watched);
    }
    if (!currentItem_ || currentItem_->content() == ImageItem::Content::Placeholder
        || !QFileInfo::exists(currentItem_->sourcePath())) {
        return;
    }
    // The file for changes made in place, its folder for one written beside it and renamed over.
    const QString path = currentItem_->sourcePath();
    watcher_.addPaths({path, QFileInfo(path).absolutePath()});
}

void ImageShowForm::reloadIfChanged()
{
    // A file that went is left shown: the walk goes on from where it stood.
    if (currentItem_ && rotation_ == 0 && currentItem_->isStale()
        && viewer::FileIdentity::ofPath(currentItem_->sourcePath()).valid()) {
        shelf_->forget(currentItem_->sourcePath());
        currentItem_->reloadFrom(currentItem_->sourcePath());
        cache_.changed(currentItem_->id());
        placeShown(currentItem_->fitMode(), true);
        renderThumbnail();
        if (currentItem_->isBad()) {
            emit sig_badImage();
        }
        emit sig_saveUpdate();
    }
    watchShown();
}

void ImageShowForm::renderThumbnail()
{
    if (!aerial_ || !currentItem_) {
        return;
    }
    // Only as fine as the panel can show: a full-size copy per turn would cost a whole picture.
    thumbnail_ = viewer::turnedPicture(currentItem_->preview(aerial_->previewSize()), rotation_);
}

QRectF ImageShowForm::pictureRect() const
{
    return currentItem_ ? currentItem_->sceneBoundingRect() : QRectF();
}

QRectF ImageShowForm::visibleRect() const
{
    return ui->graphicsView->mapToScene(ui->graphicsView->viewport()->rect()).boundingRect();
}

void ImageShowForm::slot_delete()
{
    if (!currentItem_) {
        return;
    }
    scene_->removeItem(currentItem_);
    const int id = currentItem_->id();
    currentItem_ = nullptr;
    cache_.remove(id);
    thumbnail_ = QImage();
    aerial_->hide();
    watchShown();
    emit sig_shownFileChanged();
}

void ImageShowForm::slot_openUrl()
{
    const img::ImageRecord* record = img::ImgBrowserMgr::instance()->record(currentId_);
    if (record && CD && CD->utils) {
        CD->utils->showInFolder(record->path().toUtf8().constData());
    }
}

void ImageShowForm::slot_src()
{
    ui->graphicsView->slot_src();
    if (currentItem_) {
        placeShown(true, false);
    }
}

void ImageShowForm::slot_srcSize(bool dest)
{
    if (currentItem_ && !dest) {
        currentItem_->ensureFullResolution();  // original size shows every pixel
    }
    slot_src();
    emit sig_srcSize(dest, width(), height());
}

void ImageShowForm::slot_isFullScreen(bool isFull)
{
    ui->graphicsView->setStyleSheet(
        SkinMgr::scaleSheet(text(isFull ? kFullScreenViewStyle : kWindowedViewStyle) + text(kArrowStyle)));
}

void ImageShowForm::slot_leftPro()
{
    walk(false);
}

void ImageShowForm::slot_rightNext()
{
    walk(true);
}

void ImageShowForm::walk(bool next)
{
    if (!currentItem_) {
        return;
    }
    ui->graphicsView->slot_src();
    if (img::ImgBrowserMgr::instance()->count() == 1) {
        walkFolder(next);
    } else {
        walkTable(next);
    }
}

void ImageShowForm::walkFolder(bool next)
{
    const img::ImageRecord* record = img::ImgBrowserMgr::instance()->records().begin()->second.get();
    showFromFolder(adjacentImage(record->path(), next));
}

void ImageShowForm::slot_firstOrLast(bool last)
{
    if (!currentItem_) {
        return;
    }
    ui->graphicsView->slot_src();
    img::ImgBrowserMgr* pictures = img::ImgBrowserMgr::instance();
    if (pictures->count() > 1) {
        // The list goes to its first or last row and shows that picture.
        emit sig_proOrNext(last ? pictures->records().rbegin()->first : pictures->records().begin()->first,
                           last ? -1 : 1);
        return;
    }
    const QString path = pictures->records().begin()->second->path();
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        return;
    }
    const QString folder = path.left(slash);
    const QStringList& entries = folderListing_->names(folder);
    if (entries.isEmpty()) {
        return;
    }
    const QString end = (folder + QLatin1Char('/') + (last ? entries.last() : entries.first())).trimmed();
    if (end != path.trimmed()) {
        showFromFolder(end);
    }
}

// Shows `neighbour`, a picture of the shown one's folder, in place of it.
void ImageShowForm::showFromFolder(const QString& neighbour)
{
    if (neighbour.isEmpty()) {
        return;
    }
    img::ImageRecord* record = img::ImgBrowserMgr::instance()->records().begin()->second.get();
    // The picture walked away from stays at hand: it is a neighbour of the next one.
    if (std::optional<viewer::Picture> left = currentItem_->wholePicture()) {
        shelf_->put(currentItem_->sourcePath(), std::move(*left));
    }
    record->setPath(neighbour);
    record->setName(QFileInfo(neighbour).fileName());
    if (!shelf_->has(neighbour)) {
        fetchWhole(neighbour, viewer::readHeader(neighbour));
    }
    currentItem_->reloadFrom(neighbour);
    cache_.changed(currentItem_->id());
    // Upright before placing, or the new picture would be fitted with swapped sides.
    resetRotation();
    placeShown(currentItem_->fitMode(), true);
    renderThumbnail();
    preloadNeighbours();
    watchShown();
    emit sig_shownFileChanged();
}

void ImageShowForm::walkTable(bool next)
{
    const img::ImgBrowserMgr::RecordTable& table = img::ImgBrowserMgr::instance()->records();
    auto at = table.find(currentId_);
    if (at == table.end()) {
        return;
    }
    int wrap = 0;
    if (next) {
        ++at;
        if (at == table.end()) {
            at = table.begin();
            wrap = 1;
        }
    } else if (at == table.begin()) {
        at = std::prev(table.end());
        wrap = -1;
    } else {
        --at;
    }
    emit sig_proOrNext(at->first, wrap);
}

QString ImageShowForm::adjacentImage(const QString& path, bool next)
{
    bool alone = false;
    const QString neighbour = folderNeighbour(path, next, &alone);
    if (alone) {
        emit sig_endOrBegin(text(kOnlyOnePicture));
    }
    return neighbour;
}

QString ImageShowForm::folderNeighbour(const QString& path, bool next, bool* alone) const
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        return QString();
    }
    const QString folder = path.left(slash);
    const QString neighbour = folderNeighbourIn(folder, path.mid(slash + 1), next, alone);
    if (neighbour.isEmpty() || QFileInfo::exists(neighbour)) {
        return neighbour;
    }
    // Gone before the folder's change was reported: listed again.
    folderListing_->forget();
    return folderNeighbourIn(folder, path.mid(slash + 1), next, alone);
}

QString ImageShowForm::folderNeighbourIn(const QString& folder, const QString& name, bool next, bool* alone) const
{
    const viewer::FolderListing::Place place = folderListing_->find(folder, name);
    const QStringList& entries = folderListing_->listed();
    const int count = entries.size();
    if (count == 0) {
        return QString();
    }
    if (place.found && count == 1) {
        if (alone) {
            *alone = true;
        }
        return QString();
    }
    // A file that has gone leaves the walk where its name stood.
    const int neighbour = place.found ? (next ? (place.index + 1) % count : (place.index + count - 1) % count)
                                      : (next ? place.index % count : (place.index + count - 1) % count);
    return (folder + QLatin1Char('/') + entries[neighbour]).trimmed();
}

void ImageShowForm::slot_moveImage(double scaling_x, double scaling_y)
{
    if (currentItem_) {
        currentItem_->ensureFullResolution();  // moved, it shows parts a first paint left out
        const QRectF picture = pictureRect();
        currentItem_->moveBy(scaling_x * picture.width(), scaling_y * picture.height());
    }
}

void ImageShowForm::slot_share()
{
    if (!currentItem_) {
        return;
    }
    const QString refused = refusal(text(kCannotShareUnreadable), text(kCannotShareAnimated));
    if (!refused.isEmpty()) {
        emit sig_endOrBegin(refused);
        return;
    }
    const QImage picture = renderImage(rotation_);
    // Its whole decode failed: what the person had on the clipboard stays there.
    if (picture.isNull()) {
        emit sig_endOrBegin(text(kCannotShareUnreadable));
        return;
    }
    QGuiApplication::clipboard()->setImage(picture);
    emit sig_share(true);
}

void ImageShowForm::slot_scaling(bool isScaling, QString scaling)
{
    emit sig_scaling(isScaling, scaling);
    if (currentItem_) {
        currentItem_->slot_moveItem();
        slot_aerialView(scaling, false);
    }
}

void ImageShowForm::slot_aerialView(QString scaling, bool show)
{
    if (!aerial_) {
        return;  // a resize while the form is still being built
    }
    if (show) {
        aerial_->showRequest();
    }
    const QRectF picture = pictureRect();
    const QRectF visible = visibleRect();
    // The whole picture is in view: nothing to navigate. A fitted picture matches the view
    // exactly, give or take the rounding of its scale.
    if (picture.height() <= visible.height() + kFitTolerance
        && picture.width() <= visible.width() + kFitTolerance) {
        aerial_->hide();
        return;
    }
    // Only its first paint is there: the panel waits for the whole picture.
    if (currentItem_ && (thumbnail_.isNull() && currentItem_->isLoading())) {
        return;
    }
    if (currentItem_) {
        aerial_->updateView(currentId_, scaling, picture, visible, thumbnail_);
    }
}

void ImageShowForm::slot_aerialView(QString scaling)
{
    slot_aerialView(scaling, false);
}

void ImageShowForm::resizeEvent(QResizeEvent* event)
{
    refitToView();
    slot_aerialView(QString(), false);
    QWidget::resizeEvent(event);
}

void ImageShowForm::refitToView()
{
    // A fitted picture follows the view (a resize, maximising, full screen); one at original
    // size or zoomed stays as the person left it.
    if (!currentItem_ || !currentItem_->fitMode() || ui->graphicsView->scaleFactor() != 1.0) {
        return;
    }
    placeShown(true, true);
}
