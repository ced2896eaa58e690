#include "forms/ListForm.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>

#include "forms/ImageListItemForm.h"
#include "model/ImgBrowserMgr.h"
#include "skin/SkinMgr.h"
#include "ui_ListForm.h"
#include "picture/PictureFiles.h"

#include <algorithm>

namespace {

constexpr int kRowSide = 125;
constexpr int kScrollStep = 20;
// Rows are picked a moment after adding, once the column has laid them out.
constexpr int kSelectDelayMs = 100;
// A drop is added in slices, one per turn of the event loop: each slice adds at least this
// many rows and goes on while it has taken less than kSliceMs.
constexpr int kRowsPerSlice = 16;
constexpr qint64 kSliceMs = 8;
// Row widgets are kept this many viewport heights above and below the view, so a short scroll
// back finds them ready; farther ones are dropped with their thumbnails.
constexpr int kKeptScreens = 2;
constexpr int kOrderNumRole = Qt::UserRole;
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
    // Every row has the same size, so laying out thousands costs no more than a few.
    ui->listWidget_image->setUniformItemSizes(true);
    ui->listWidget_image->verticalScrollBar()->setSingleStep(kScrollStep);
    // The keys belong to the main window: a clicked thumbnail must not take the arrows away
    // from walking through the pictures.
    ui->listWidget_image->setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    connect(ui->listWidget_image->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ListForm::queueViewportFill);
    ui->listWidget_image->viewport()->installEventFilter(this);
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
    if (!item) {
        return nullptr;
    }
    auto* form = qobject_cast<ImageListItemForm*>(ui->listWidget_image->itemWidget(item));
    if (!form) {
        form = new ImageListItemForm(img::ImgBrowserMgr::instance()->record(orderNumOf(row)));
        form->setListItem(item);
        ui->listWidget_image->setItemWidget(item, form);
        // Its row's place at once, as the next layout would give it: the name is cut to the
        // row's width, not to a new widget's.
        form->setGeometry(ui->listWidget_image->visualItemRect(item));
        madeForms_.push_back(form);
    }
    return form;
}

int ListForm::orderNumOf(int row) const
{
    const QListWidgetItem* item = ui->listWidget_image->item(row);
    return item ? item->data(kOrderNumRole).toInt() : -1;
}

int ListForm::rowOf(int orderNum) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (orderNumOf(row) == orderNum) {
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
    item->setData(kOrderNumRole, orderNum);
}

void ListForm::queueViewportFill()
{
    if (!fillQueued_) {
        fillQueued_ = true;
        QTimer::singleShot(0, this, &ListForm::fillViewport);
    }
}

void ListForm::fillViewport()
{
    fillQueued_ = false;
    QListWidget* list = ui->listWidget_image;
    const QRect view = list->viewport()->rect();
    if (isVisible()) {
        const QModelIndex top = list->indexAt(QPoint(view.width() / 2, 0));
        for (int row = top.isValid() ? top.row() : 0; row < rowCount(); ++row) {
            if (list->visualItemRect(list->item(row)).top() > view.bottom()) {
                break;
            }
            itemForm(row);
        }
    }
    // Far out of view, a row's widget and its thumbnail go; made again when it comes back.
    const QRect kept = view.adjusted(0, -kKeptScreens * view.height(), 0, kKeptScreens * view.height());
    std::vector<QPointer<ImageListItemForm>> stillMade;
    for (const QPointer<ImageListItemForm>& form : madeForms_) {
        if (!form) {
            continue;
        }
        if (form != current_ && !list->visualItemRect(form->listItem()).intersects(kept)) {
            list->removeItemWidget(form->listItem());
        } else {
            stillMade.push_back(form);
        }
    }
    madeForms_ = std::move(stillMade);
}

bool ListForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->listWidget_image->viewport() && event->type() == QEvent::Resize) {
        queueViewportFill();
    }
    return QWidget::eventFilter(watched, event);
}

void ListForm::showEvent(QShowEvent* event)
{
    queueViewportFill();
    QWidget::showEvent(event);
}

void ListForm::slot_addImage()
{
    const int rowsBefore = rowCount();
    if (rowsBefore == 1) {
        itemForm(0)->reloadThumbnail();
    }
    const img::ImgBrowserMgr::RecordTable& records = img::ImgBrowserMgr::instance()->records();
    const bool adds = !records.empty() && records.rbegin()->first > orderNumOf(rowsBefore - 1);
    pendingSelections_.push_back({rowsBefore, adds ? records.rbegin()->first : -1});
    appendSlice(false);
    // A lone first row (the column stays hidden) is the current one at once: the picture page
    // may show its picture before the selection, and acts on the current row.
    if (rowsBefore == 0 && rowCount() == 1) {
        makeCurrent(0);
    }
}

void ListForm::appendSlice(bool continuing)
{
    if (continuing) {
        sliceQueued_ = false;
    }
    const img::ImgBrowserMgr::RecordTable& records = img::ImgBrowserMgr::instance()->records();
    auto next = rowCount() > 0 ? records.upper_bound(orderNumOf(rowCount() - 1)) : records.begin();
    QElapsedTimer slice;
    slice.start();
    for (int added = 0; next != records.end(); ++next, ++added) {
        if (added >= kRowsPerSlice && slice.elapsed() >= kSliceMs) {
            break;
        }
        appendRow(next->first);
    }
    showWhenSeveral();
    const bool allIn = next == records.end();
    // The view fills with the first slice; later ones add rows below it.
    if (!continuing || allIn) {
        queueViewportFill();
    }
    if (!allIn && !sliceQueued_) {
        sliceQueued_ = true;
        QTimer::singleShot(0, this, [this] { appendSlice(true); });
    }
    scheduleDueSelections(allIn);
}

void ListForm::scheduleDueSelections(bool allIn)
{
    const int lastRowOrder = orderNumOf(rowCount() - 1);
    for (auto it = pendingSelections_.begin(); it != pendingSelections_.end();) {
        if (!allIn && it->lastAdded > lastRowOrder) {
            ++it;
            continue;
        }
        const PendingSelection due = *it;
        it = pendingSelections_.erase(it);
        QTimer::singleShot(kSelectDelayMs, this,
                           [this, due] { selectAfterAdding(due.rowsBefore, due.lastAdded); });
    }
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
        // Its row goes now, its widget a moment later: it is no longer looked after here.
        madeForms_.erase(std::remove(madeForms_.begin(), madeForms_.end(), current_), madeForms_.end());
        delete current_->listItem();  // the list widget deletes the row widget with it
        queueViewportFill();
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
    const QStringList files = viewer::localFiles(event->mimeData()->urls());
    // A few files are sorted at once, and the drop is taken when they hold a picture; more are
    // sorted later, and the drop is taken for them.
    const bool sortedAtOnce = files.size() <= viewer::kPathsSortedAtOnce;
    if (!sortedAtOnce) {
        event->acceptProposedAction();
    }
    viewer::sortOutPictures(files, this, [this, event, sortedAtOnce](const QStringList& pictures) {
        if (!pictures.isEmpty()) {
            if (sortedAtOnce) {
                event->acceptProposedAction();
            }
            img::ImgBrowserMgr::instance()->addImages(pictures);
            slot_addImage();
        }
    });
}
