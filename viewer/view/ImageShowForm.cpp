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
#include "theme/SkinMgr.h"
#include "view/AerialViewForm.h"
#include "view/GraphicsScene.h"
#include "view/GraphicsView.h"
#include "view/ImageItem.h"
#include "view/PictureWriter.h"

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
const char* const kCannotShareUnreadable = "图片无法读取，不能分享";
const char* const kCannotShareAnimated = "动态图片不能分享";
const char* const kCannotRotateAnimated = "动态图片不能旋转";

// The folder walk's picture types; GIF is left out on purpose.
QStringList walkedPatterns()
{
    return {"*.jfif", "*.bmp", "*.jpg", "*.png", "*.tiff", "*.svg", "*.ico",
            "*.jpeg", "*.pbm", "*.pgm", "*.ppm", "*.xbm", "*.xpm", "*.webp"};
}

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

// `picture` turned by a multiple of 90 degrees; exact, pixel for pixel.
QImage turned(const QImage& picture, int rotation)
{
    return rotation == 0 ? picture : picture.transformed(QTransform().rotate(rotation));
}

}  // namespace

ImageShowForm::ImageShowForm(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::ImageShowForm>())
{
    ui->setupUi(this);
    SkinMgr::applyStyle(SkinMgr::kImageShow, this);
    setUpScene();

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
    }
    auto owned = std::make_unique<ImageItem>(id, ui->graphicsView);
    ImageItem* item = owned.get();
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
    return item;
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
    writeTo(url);
}

bool ImageShowForm::writeTo(const QString& target)
{
    const bool overSource = samePathKey(target) == samePathKey(currentItem_->sourcePath());
    if (!overSource && QFileInfo::exists(target) && !ask(this, kReplaceQuestion, "替换")) {
        return false;
    }
    if (!viewer::writePng(renderImage(rotation_), target)) {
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
    if (!currentItem_ || currentItem_->isBad() || currentItem_->isAnimated()
        || currentItem_->pixmap().isNull()) {
        return QImage();
    }
    // 32-bit pixels; an opaque picture leaves out the alpha channel, which would only make
    // its PNG larger and slower to write.
    const QImage picture = currentItem_->pixmap().toImage();
    return turned(picture, rotation)
        .convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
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
    record->setPath(neighbour);
    record->setName(QFileInfo(neighbour).fileName());
    currentItem_->reloadFrom(neighbour);
    cache_.changed(currentItem_->id());
    // Upright before placing, or the new picture would be fitted with swapped sides.
    resetRotation();
    placeShown(currentItem_->fitMode(), true);
    renderThumbnail();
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
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        return QString();
    }
    const QString folder = path.left(slash);
    const QStringList entries =
        QDir(folder).entryList(walkedPatterns(), QDir::Files | QDir::Readable, QDir::Name);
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
        emit sig_endOrBegin(text(kOnlyOnePicture));
        return QString();
    }
    const int count = entries.size();
    const int neighbour = next ? (index + 1) % count : (index + count - 1) % count;
    return (folder + QLatin1Char('/') + entries[neighbour]).trimmed();
}

void ImageShowForm::slot_moveImage(double scaling_x, double scaling_y)
{
    if (currentItem_) {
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
