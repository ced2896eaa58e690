#include "view/ImageShowForm.h"

#include "ui_ImageShowForm.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "model/ImageRecord.h"
#include "model/ImgBrowserMgr.h"
#include "tessel/bridge.h"
#include "tessel/utils.h"
#include "skin/SkinMgr.h"
#include "view/AerialViewForm.h"
#include "view/GraphicsScene.h"
#include "view/GraphicsView.h"
#include "view/ImageItem.h"
#include "picture/PictureFormats.h"
#include "picture/PictureShelf.h"
#include "picture/PictureWriter.h"

namespace {

const QRectF kSceneRect(0, 0, 2000, 2000);
constexpr int kAerialDelayMs = 100;
constexpr double kFitTolerance = 0.5;  // scene units

const char* const kPromptTitle = "提示";
const char* const kSaveQuestion = "保存后直接覆盖原文件，是否确认保存";
const char* const kReplaceQuestion = "当前文件存在,是否替换?";
const char* const kSaved = "保存成功！";
const char* const kSaveFailed = "保存失败！请确认是否拥有该路径权限";
const char* const kOnlyOnePicture = "当前列表中只有一张图片";
const char* const kCannotSaveUnreadable = "图片无法读取，不能保存";
const char* const kCannotSaveAnimated = "动态图片不能保存";
const char* const kCannotSaveOverOriginal = "此格式不能覆盖保存，请使用另存为";
const char* const kCannotShareUnreadable = "图片无法读取，不能分享";
const char* const kCannotShareAnimated = "动态图片不能分享";
const char* const kCannotRotateAnimated = "动态图片不能旋转";

constexpr qint64 kBytesPerPixel = 4;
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

// A question with two buttons; true only when `yes` was clicked.
bool ask(QWidget* parent, const char* question, const char* yes)
{
    QMessageBox box(QMessageBox::Question, text(kPromptTitle), text(question), QMessageBox::NoButton,
                    parent);
    QPushButton* accept = box.addButton(text(yes), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(accept);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == accept;
}

void tell(QMessageBox::Icon icon, const char* message)
{
    QMessageBox box(icon, text(kPromptTitle), text(message), QMessageBox::NoButton);
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.exec();
}

QString samePathKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// `picture` turned by a multiple of 90 degrees; exact, pixel for pixel, colours kept.
QImage turned(const QImage& picture, int rotation)
{
    if (rotation == 0) {
        return picture;
    }
    QImage result = picture.transformed(QTransform().rotate(rotation));
    result.setColorSpace(picture.colorSpace());
    return result;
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
      cache_(ItemCache::kDefaultBudget, shelf_)
{
    ui->setupUi(this);
    SkinMgr::applyStyle(SkinMgr::kImageShow, this);
    setUpScene();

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
    if (record) {
        cache_.makeRoomFor(ImageItem::expectedBytes(record->path()));
        fetchWhole(record->path());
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

void ImageShowForm::fetchWhole(const QString& path)
{
    const viewer::Picture header = viewer::readHeader(path);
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

bool ImageShowForm::keepsOriginal() const
{
    return viewer::isKeptOriginal(currentItem_->format());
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
    // PNG data over a camera's RAW or a layered document would lose the original for good.
    if (keepsOriginal()) {
        emit sig_endOrBegin(text(kCannotSaveOverOriginal));
        return false;
    }
    if (!quit && !ask(nullptr, kSaveQuestion, "保存")) {
        return false;
    }
    return writeTo(currentItem_->sourcePath());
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
    if (keepsOriginal() && samePathKey(url) == samePathKey(currentItem_->sourcePath())) {
        emit sig_endOrBegin(text(kCannotSaveOverOriginal));
        return;
    }
    writeTo(url);
}

bool ImageShowForm::writeTo(const QString& target)
{
    const bool overSource = samePathKey(target) == samePathKey(currentItem_->sourcePath());
    if (!overSource && QFileInfo::exists(target) && !ask(this, kReplaceQuestion, "替换")) {
        return false;
    }
    if (!viewer::writePng(pictureToSave(), target)) {
        tell(QMessageBox::Warning, kSaveFailed);
        return false;
    }
    tell(QMessageBox::Information, kSaved);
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
    if (overSource) {
        emit sig_saveUpdate();
    }
    return true;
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
    return forWriting(turned(currentItem_->pixmap().toImage(), rotation));
}

QImage ImageShowForm::pictureToSave() const
{
    QImage shown = renderImage(rotation_);
    const QColorSpace declared = currentItem_ ? currentItem_->colourSpace() : QColorSpace();
    if (shown.isNull() || !declared.isValid() || declared == QColorSpace(QColorSpace::SRgb)) {
        return shown;
    }
    // The screen shows it converted to sRGB; the file gets its own pixels and colour space
    // back, so colours beyond sRGB survive the save.
    viewer::PictureRequest request;
    request.colours = viewer::Colours::AsStored;
    const viewer::Picture stored = viewer::loadPicture(currentItem_->sourcePath(), request);
    if (stored.fullResolution() && stored.size == currentItem_->pictureSize()) {
        return forWriting(turned(stored.image, rotation_));
    }
    // The file changed or went since: what is shown, labelled with the colours it is in.
    shown.setColorSpace(QColorSpace::SRgb);
    return shown;
}

void ImageShowForm::renderThumbnail()
{
    if (!aerial_ || !currentItem_) {
        return;
    }
    // Only as fine as the panel can show: a full-size copy per turn would cost a whole picture.
    thumbnail_ = turned(currentItem_->preview(aerial_->previewSize()), rotation_);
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
    ui->graphicsView->setStyleSheet(text(isFull ? kFullScreenViewStyle : kWindowedViewStyle)
                                    + text(kArrowStyle));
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
    img::ImageRecord* record = img::ImgBrowserMgr::instance()->records().begin()->second.get();
    const QString neighbour = adjacentImage(record->path(), next);
    if (neighbour.isEmpty()) {
        return;
    }
    // The picture walked away from stays at hand: it is a neighbour of the next one.
    if (std::optional<viewer::Picture> left = currentItem_->wholePicture()) {
        shelf_->put(currentItem_->sourcePath(), std::move(*left));
    }
    record->setPath(neighbour);
    record->setName(QFileInfo(neighbour).fileName());
    fetchWhole(neighbour);
    currentItem_->reloadFrom(neighbour);
    cache_.changed(currentItem_->id());
    // Upright before placing, or the new picture would be fitted with swapped sides.
    resetRotation();
    placeShown(currentItem_->fitMode(), true);
    renderThumbnail();
    preloadNeighbours();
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
    const QStringList entries =
        QDir(folder).entryList(viewer::walkedPatterns(), QDir::Files | QDir::Readable, QDir::Name);
    const QString wanted = path.trimmed();
    int index = -1;
    for (int i = 0; i < entries.size() && index < 0; ++i) {
        if ((folder + QLatin1Char('/') + entries[i]).trimmed() == wanted) {
            index = i;
        }
    }
    if (index < 0) {
        return QString();
    }
    if (entries.size() == 1) {
        if (alone) {
            *alone = true;
        }
        return QString();
    }
    const int count = entries.size();
    const int neighbour = next ? (index + 1) % count : (index + count - 1) % count;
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
    QGuiApplication::clipboard()->setImage(renderImage(rotation_));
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
    slot_aerialView(QString(), false);
    QWidget::resizeEvent(event);
}
