/*
 * Draws one thumbnail row: the thumbnail decoded in the background and the name cut to fit, with a
 * highlight that follows selection and the pointer. The row keeps only the record's order number
 * and whether it had one. It looks the record up through the manager singleton on each reload, so
 * a reload after the record is gone does nothing. The name is cut again on every resize, because
 * its room is the row's width less the scaled margin. Entering always highlights; leaving clears
 * the highlight only on an unselected row.
 */
#include "forms/ImageListItemForm.h"

#include <QFontMetrics>

#include "forms/PlainText.h"
#include "model/ImgBrowserMgr.h"
#include "skin/SkinMgr.h"
#include "ui_ImageListItemForm.h"
#include "view/ImageWidget.h"

namespace {

const char* const kHighlightedLook =
    "QWidget#widget_item {background-color:#1D93FF;}QLabel#label_image_name {color:#ffffff;}";
const char* const kNormalLook =
    "QWidget#widget_item {background-color:transparent;}QLabel#label_image_name {color:#666666;}";
// Room the name leaves at the row's sides, at 96 DPI.
constexpr int kNameMargin = 50;

}  // namespace

ImageListItemForm::ImageListItemForm(const img::ImageRecord* record, QWidget* parent)
    : QWidget(parent),
      ui(new Ui::ImageListItemForm),
      orderNum_(record ? record->id() : 0),
      hasRecord_(record != nullptr)
{
    ui->setupUi(this);
    SkinMgr::applyStyle(SkinMgr::kImgListItem, this);
    reloadThumbnail();
}

ImageListItemForm::~ImageListItemForm() = default;

const img::ImageRecord* ImageListItemForm::record() const
{
    return hasRecord_ ? img::ImgBrowserMgr::instance()->record(orderNum_) : nullptr;
}

void ImageListItemForm::setSelected(bool selected, bool highlight)
{
    selected_ = selected;
    showHighlight(highlight);
}

void ImageListItemForm::reloadThumbnail()
{
    const img::ImageRecord* shown = record();
    if (!shown) {
        return;
    }
    // Decoded on the thumbnail thread once the row is seen: a drop of hundreds of photos never
    // holds up the window.
    ui->widget_image->setImagePath(shown->path(), false, ImageWidget::Decoding::InBackground);
    setNameText(shown->name());
}

void ImageListItemForm::setNameText(const QString& name)
{
    name_ = name;
    elideName();
}

void ImageListItemForm::elideName()
{
    // Measured with the label's own font, so the cut text always fits what is drawn.
    ui->label_image_name->ensurePolished();
    const QFontMetrics metrics(ui->label_image_name->font());
    // For example, a row 125 pixels wide at 96 DPI leaves 75 pixels for the name, and a longer
    // name ends in an ellipsis.
    ui->label_image_name->setText(metrics.elidedText(name_, Qt::ElideRight, width() - SkinMgr::scaled(kNameMargin)));
    ui->label_image_name->setToolTip(viewer::plainToolTip(name_));
}

void ImageListItemForm::showHighlight(bool highlight)
{
    ui->widget_item->setStyleSheet(QString::fromLatin1(highlight ? kHighlightedLook : kNormalLook));
}

void ImageListItemForm::enterEvent(QEvent* event)
{
    showHighlight(true);
    QWidget::enterEvent(event);
}

void ImageListItemForm::leaveEvent(QEvent* event)
{
    if (!selected_) {
        showHighlight(false);
    }
    QWidget::leaveEvent(event);
}

void ImageListItemForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elideName();
}
