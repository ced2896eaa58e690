#include "forms/ListForm.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>

#include "forms/ImageListItemForm.h"
#include "model/ImgBrowserMgr.h"
#include "skin/SkinMgr.h"
#include "ui_ListForm.h"
#include "picture/PictureFiles.h"

namespace {

constexpr int kRowSide = 125;
constexpr int kScrollStep = 20;
// Rows are picked a moment after adding, once the column has laid them out.
constexpr int kSelectDelayMs = 100;
// Directions of slot_setCurrent.
constexpr int kStep = 0;
constexpr int kToFirst = 1;
constexpr int kToLast = -1;

}  // namespace

ListForm::ListForm(QWidget* parent) : QWidget(parent), ui(new Ui::ListForm)
{
    ui->setupUi(this);
    // The sheet draws the column's left border, which a plain QWidget subclass skips.
    setAttribute(Qt::WA_StyledBackground);
    SkinMgr::applyStyle(SkinMgr::kImgList, this);
    // The form's own widths are 96-DPI widths like the sheet's.
    setMinimumWidth(SkinMgr::scaled(minimumWidth()));
    ui->listWidget_image->setMinimumWidth(SkinMgr::scaled(ui->listWidget_image->minimumWidth()));
    ui->listWidget_image->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    ui->listWidget_image->verticalScrollBar()->setSingleStep(kScrollStep);
    // The keys belong to the main window: a clicked thumbnail must not take the arrows away
    // from walking through the pictures.
    ui->listWidget_image->setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    if (rowCount() == 0) {
        hide();
    }
}

ListForm::~ListForm() = default;

ImageListItemForm* ListForm::currentItemForm() const
{
    return current_.data();
}

int ListForm::rowCount() const
{
    return ui->listWidget_image->count();
}

ImageListItemForm* ListForm::itemForm(int row) const
{
    QListWidgetItem* item = ui->listWidget_image->item(row);
    return item ? qobject_cast<ImageListItemForm*>(ui->listWidget_image->itemWidget(item)) : nullptr;
}

int ListForm::rowOf(int orderNum) const
{
    for (int row = 0; row < rowCount(); ++row) {
        const ImageListItemForm* form = itemForm(row);
        if (form && form->orderNum() == orderNum) {
            return row;
        }
    }
    return -1;
}

void ListForm::appendRow(int orderNum)
{
    auto* item = new QListWidgetItem(ui->listWidget_image);
    // As large on the screen at any DPI as the row the sheet lays out.
    const int side = SkinMgr::scaled(kRowSide);
    item->setData(Qt::SizeHintRole, QSize(side, side));
    auto* form = new ImageListItemForm(img::ImgBrowserMgr::instance()->record(orderNum));
    form->setListItem(item);
    ui->listWidget_image->setItemWidget(item, form);
}

void ListForm::slot_addImage()
{
    const int rowsBefore = rowCount();
    if (rowsBefore == 1) {
        itemForm(0)->reloadThumbnail();
    }
    const img::ImgBrowserMgr::RecordTable& records = img::ImgBrowserMgr::instance()->records();
    auto next = records.begin();
    if (rowsBefore > 0) {
        const ImageListItemForm* last = itemForm(rowsBefore - 1);
        next = records.upper_bound(last ? last->orderNum() : -1);
    }
    int lastAppended = -1;
    for (; next != records.end(); ++next) {
        appendRow(next->first);
        lastAppended = next->first;
    }
    showWhenSeveral();
    // A lone first row (the column stays hidden) is the current one at once: the picture page
    // may show its picture before the selection below, and acts on the current row.
    if (rowsBefore == 0 && rowCount() == 1) {
        makeCurrent(0);
    }
    QTimer::singleShot(kSelectDelayMs, this,
                       [this, rowsBefore, lastAppended] { selectAfterAdding(rowsBefore, lastAppended); });
}

// Rows are looked up when the timer fires: any of them may have been removed meanwhile.
void ListForm::selectAfterAdding(int rowsBefore, int lastAppended)
{
    if (rowsBefore == 0) {
        if (rowCount() > 0) {
            selectRow(0);
        }
        return;
    }
    const int row = rowOf(lastAppended);
    if (lastAppended >= 0 && row >= 0) {
        selectRow(row);
    }
}

void ListForm::showWhenSeveral()
{
    setVisible(rowCount() >= 2);
}

void ListForm::selectRow(int row)
{
    if (makeCurrent(row)) {
        emit sig_currentImage(current_->orderNum());
    }
}

bool ListForm::makeCurrent(int row)
{
    ImageListItemForm* form = itemForm(row);
    if (!form) {
        return false;
    }
    if (current_) {
        current_->setSelected(false, false);
    }
    form->setSelected(true, true);
    current_ = form;
    // The selected row is also the list's current row, so the next step starts from it.
    ui->listWidget_image->setCurrentRow(row);
    return true;
}

// Steps go from the selected row, so the list's own current row can never lead them astray.
void ListForm::slot_setCurrent(int orderNum, int first)
{
    if (!current_) {
        return;
    }
    const int selectedRow = rowOf(current_->orderNum());
    int target = -1;
    switch (first) {
    case kStep:
        if (orderNum < current_->orderNum()) {
            target = selectedRow - 1;
        } else if (orderNum > current_->orderNum()) {
            target = selectedRow + 1;
        }
        break;
    case kToFirst:
        target = 0;
        break;
    case kToLast:
        target = rowCount() - 1;
        break;
    default:
        break;
    }
    if (target >= 0 && target < rowCount()) {
        selectRow(target);
    }
}

void ListForm::slot_delete()
{
    if (current_) {
        img::ImgBrowserMgr::instance()->removeImage(current_->orderNum());
        delete current_->listItem();  // the list widget deletes the row widget with it
        current_ = nullptr;
        ui->listWidget_image->setCurrentRow(-1);
    }
    if (rowCount() > 0) {
        if (rowCount() == 1) {
            hide();
        }
        selectRow(0);
    } else {
        hide();
        emit sig_currentImage(-1);
    }
}

void ListForm::slot_setVisible(bool visible)
{
    setVisible(visible && rowCount() > 1);
}

void ListForm::slot_saveUpdate()
{
    if (current_) {
        current_->reloadThumbnail();
    }
}

void ListForm::on_listWidget_image_itemClicked(QListWidgetItem* item)
{
    selectRow(ui->listWidget_image->row(item));
}

void ListForm::dragEnterEvent(QDragEnterEvent* event)
{
    event->acceptProposedAction();
}

void ListForm::dropEvent(QDropEvent* event)
{
    const QStringList pictures = viewer::pictureFiles(viewer::localFiles(event->mimeData()->urls()));
    if (pictures.isEmpty()) {
        return;
    }
    img::ImgBrowserMgr::instance()->addImages(pictures);
    event->acceptProposedAction();
    slot_addImage();
}
