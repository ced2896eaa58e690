/*
 * Keeps the bird's-eye panel in step with the picture view. updateView receives the picture's and
 * the view's scene rectangles and shows or hides the panel by suppressed_. It swaps in a new
 * thumbnail only when the image differs, and it outlines the visible part through
 * visibleRectangle, which maps scene fractions onto the centred, aspect-kept thumbnail.
 * suppressed_ is read from the browser manager at construction and by showRequest, and it is set
 * by the close button, which also writes the setting back. Drags in the thumbnail leave through
 * the forwarded sig_moveImage.
 */
#include "view/AerialViewForm.h"

#include "ui_AerialViewForm.h"

#include <algorithm>

#include <QPainter>

#include "model/ImageRecord.h"
#include "model/ImgBrowserMgr.h"
#include "skin/Palette.h"
#include "skin/SkinMgr.h"
#include "view/ImageWidget.h"
#include "picture/PictureLoader.h"

namespace {

// Style set on both labels while the pointer is over the panel; kLabelsQuiet replaces it on leave.
const char* const kLabelsLit = "color:#ffffff;";
const char* const kLabelsQuiet = "color:#999999;";
// Previews are rendered this many times finer than the panel shows them, so they stay
// sharp when the panel grows a little.
constexpr int kPreviewDetail = 2;

// One axis of the visible part as fractions of the picture: where it starts and where it
// ends, both within the picture.
std::pair<double, double> coveredFraction(double visibleStart, double visibleLength,
                                          double pictureStart, double pictureLength)
{
    // A picture with no extent on this axis counts as wholly visible, which also keeps the
    // division below from dividing by zero.
    if (pictureLength <= 0) {
        return {0.0, 1.0};
    }
    // Example: visible from 100 over 200 on a picture from 0 over 400 gives {0.25, 0.75}; whatever
    // lies past the picture's edges is clamped to 0 or 1.
    return {std::clamp((visibleStart - pictureStart) / pictureLength, 0.0, 1.0),
            std::clamp((visibleStart + visibleLength - pictureStart) / pictureLength, 0.0, 1.0)};
}

}  // namespace

AerialViewForm::AerialViewForm(QWidget* parent)
    : QWidget(parent),
      ui(std::make_unique<Ui::AerialViewForm>()),
      suppressed_(!img::ImgBrowserMgr::instance()->aerialView())
{
    ui->setupUi(this);
    // As large on the screen at any DPI as its sheet's texts.
    SkinMgr::scaleForm(this);
    // The image widget's minimum height is scaled on its own, as scaleForm covers the form's size
    // and its layouts.
    ui->widget_image->setMinimumHeight(SkinMgr::scaled(ui->widget_image->minimumHeight()));
    SkinMgr::applyStyle(SkinMgr::kAerialView, this);
    // Frameless and translucent: the panel's background is only what paintEvent fills.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Laid out now, hidden as it is: previews are made for the thumbnail's real size before
    // the panel first shows.
    ensurePolished();
    layout()->activate();
    connect(ui->widget_image, &ImageWidget::sig_moveImage, this, &AerialViewForm::sig_moveImage);
}

AerialViewForm::~AerialViewForm() = default;

ImageWidget* AerialViewForm::imageWidget() const
{
    return ui->widget_image;
}

QString AerialViewForm::ratioText() const
{
    return ui->label_ratio->text();
}

void AerialViewForm::showRequest()
{
    suppressed_ = !img::ImgBrowserMgr::instance()->aerialView();
}

void AerialViewForm::on_pushButton_close_clicked()
{
    suppressed_ = true;
    // The switch-off goes into the manager's setting too, so showRequest and a new panel read it
    // as off.
    img::ImgBrowserMgr::instance()->setAerialView(false);
    hide();
}

QSize AerialViewForm::previewSize() const
{
    // Example: a 150x100 image widget at two device pixels per pixel asks for 600x400.
    return ui->widget_image->size() * ui->widget_image->devicePixelRatioF() * kPreviewDetail;
}

QRect AerialViewForm::visibleRectangle(const QRectF& picture, const QRectF& visible,
                                       const QSize& thumbnail, const QSize& box)
{
    // The thumbnail is fitted into the box keeping its aspect, then centred. A 400x200 thumbnail
    // in a 200x200 box becomes 200x100 at origin (0, 50), so a visible left half maps to x 0, y
    // 50, width 100, height 100.
    const QSizeF scaled = QSizeF(thumbnail).scaled(QSizeF(box), Qt::KeepAspectRatio);
    const int originX = int((box.width() - scaled.width()) * 0.5);
    const int originY = int((box.height() - scaled.height()) * 0.5);
    const int thumbWidth = int(scaled.width());
    const int thumbHeight = int(scaled.height());
    const auto [left, right] =
        coveredFraction(visible.x(), visible.width(), picture.x(), picture.width());
    const auto [top, bottom] =
        coveredFraction(visible.y(), visible.height(), picture.y(), picture.height());
    // Edges inside [0, 1] keep the rectangle on the thumbnail, so nothing needs clipping.
    const int x = int(originX + left * thumbWidth);
    const int y = int(originY + top * thumbHeight);
    return QRect(x, y, int(originX + right * thumbWidth) - x, int(originY + bottom * thumbHeight) - y);
}

void AerialViewForm::updateView(int id, const QString& text, const QRectF& picture,
                                const QRectF& visible, const QImage& thumbnail)
{
    // Applied on each update, so a setting re-read by showRequest takes effect here.
    setVisible(!suppressed_);
    QImage shown = thumbnail;
    if (shown.isNull()) {
        const img::ImageRecord* record = img::ImgBrowserMgr::instance()->record(id);
        if (record) {
            // Without a thumbnail from the caller, one is read from the file at the panel's
            // preview size; an unknown id leaves the image null.
            shown = viewer::loadPicture(record->path(), previewSize()).image;
        }
    }
    // Comparing cache keys keeps the widget from being handed the same image again on each update.
    if (shown.cacheKey() != lastThumbnail_.cacheKey()) {
        lastThumbnail_ = shown;
        ui->widget_image->setImage(shown, true);
    }
    if (!text.isEmpty()) {
        ui->label_ratio->setText(text);
    }
    ImageWidget* widget = ui->widget_image;
    const QSize thumbSize = lastThumbnail_.isNull() ? QSize(-1, -1) : lastThumbnail_.size();
    const QRect rectangle = visibleRectangle(picture, visible, thumbSize, widget->size());
    // The visible share of the picture on each axis, or 1 when the picture has no extent there:
    // 0.5 means half the picture's width is on the screen.
    const double sx = picture.width() > 0 ? visible.width() / picture.width() : 1.0;
    const double sy = picture.height() > 0 ? visible.height() / picture.height() : 1.0;
    widget->setViewRect(rectangle.x(), rectangle.y(), rectangle.width(), rectangle.height(), sx, sy);
    if (parentWidget()) {
        // Pinned to the parent's bottom-right corner on each update, so it follows the parent's
        // resizes.
        move(parentWidget()->width() - width(), parentWidget()->height() - height());
    }
}

void AerialViewForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(palette::kAerialPanel));
}

void AerialViewForm::setLabelColour(const char* style)
{
    ui->label->setStyleSheet(QString::fromLatin1(style));
    ui->label_ratio->setStyleSheet(QString::fromLatin1(style));
}

void AerialViewForm::enterEvent(QEvent* event)
{
    setLabelColour(kLabelsLit);
    QWidget::enterEvent(event);
}

void AerialViewForm::leaveEvent(QEvent* event)
{
    setLabelColour(kLabelsQuiet);
    QWidget::leaveEvent(event);
}
