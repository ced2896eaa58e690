/*
 * Builds one picture's context menu as a frameless pop-up of rows and routes each row's hover and
 * press through a single event filter installed on every row. A press either emits a signal, which
 * forItem wires straight on to the picture item's own signals, or acts here: it shows the file in
 * its folder, asks for a save-as folder, or opens the settings window. The shortcut hints come
 * from a settings form the menu creates lazily and rereads when it is built and at every showing.
 * Once the picture's record is gone from the manager, rows neither highlight nor react.
 */
#include "forms/MenuBarForm.h"

#include <QEvent>
#include <QFileDialog>
#include <QGraphicsView>

#include "forms/SettingForm.h"
#include "model/ImgBrowserMgr.h"
#include "tessel/bridge.h"
#include "tessel/utils.h"
#include "skin/Palette.h"
#include "skin/SkinMgr.h"
#include "view/ImageItem.h"
#include "ui_MenuBarForm.h"

namespace {

// A one-rule style sheet giving a row its background, used both to highlight a row and to clear
// the highlight.
QString rowLook(const char* colour)
{
    return QStringLiteral("background-color: %1;").arg(QLatin1String(colour));
}

}  // namespace

MenuBarForm::MenuBarForm(int orderNum, QGraphicsView* view, QWidget* parent)
    : QWidget(parent), ui(new Ui::MenuBarForm), orderNum_(orderNum), view_(view)
{
    ui->setupUi(this);
    // Qt::Popup makes the menu close itself when the person clicks anywhere outside it.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    for (QWidget* row : rows()) {
        row->installEventFilter(this);
    }
    SkinMgr::applyStyle(SkinMgr::kMenuBar, this);
    // These two rows are hidden, so they never receive the enter or press events the filter acts
    // on.
    ui->widget_top->hide();
    ui->widget_share->hide();
    refreshHints();
}

MenuBarForm::~MenuBarForm() = default;

QWidget* MenuBarForm::forItem(ImageItem& item, QGraphicsView* view)
{
    // The view is both the anchor and the Qt parent, so the menu is deleted with the view if
    // nobody closes it first.
    auto* menu = new MenuBarForm(item.id(), view, view);
    // Signal-to-signal connections: each emit here re-emits the item's signal of the same name.
    connect(menu, &MenuBarForm::sig_full, &item, &ImageItem::sig_full);
    connect(menu, &MenuBarForm::sig_setTop, &item, &ImageItem::sig_setTop);
    connect(menu, &MenuBarForm::sig_add, &item, &ImageItem::sig_add);
    connect(menu, &MenuBarForm::sig_share, &item, &ImageItem::sig_share);
    connect(menu, &MenuBarForm::sig_saveImage, &item, &ImageItem::sig_saveImage);
    connect(menu, &MenuBarForm::sig_saveAsImage, &item, &ImageItem::sig_saveAsImage);
    return menu;
}

void MenuBarForm::showEvent(QShowEvent* event)
{
    refreshHints();
    QWidget::showEvent(event);
}

QGraphicsView* MenuBarForm::view() const
{
    return view_;
}

QList<QWidget*> MenuBarForm::rows() const
{
    // Membership in this list is what lets eventFilter act on a watched object, so a new row must
    // be added here and in pressRow.
    return {ui->widget_top,  ui->widget_add,    ui->widget_open,  ui->widget_save,
            ui->widget_saveAs, ui->widget_full, ui->widget_share, ui->widget_setting};
}

void MenuBarForm::ensureSettingForm()
{
    if (!settingForm_) {
        // A window of its own, so the frame module can frame it when it is shown.
        settingForm_ = std::make_unique<SettingForm>();
    }
}

void MenuBarForm::refreshHints()
{
    ensureSettingForm();
    settingForm_->loadFromManager();
    ui->label_full->setText(settingForm_->fullText());
    ui->label_open->setText(settingForm_->openText());
    ui->label_save->setText(settingForm_->saveText());
    ui->label_saveAs->setText(settingForm_->saveAsText());
    ui->label_setting->setText(settingForm_->settingText());
    // The hint texts can change width between showings, so the pop-up is resized to fit them.
    adjustSize();
}

bool MenuBarForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* row = qobject_cast<QWidget*>(watched);
    // The record is looked up afresh for every event, so a picture removed while the menu is open
    // stops the rows at the next event.
    const img::ImageRecord* record = img::ImgBrowserMgr::instance()->record(orderNum_);
    // Once the picture is gone from the table the menu has nothing to act on.
    if (!row || !record || !rows().contains(row)) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Enter:
        row->setStyleSheet(rowLook(palette::kRowHover));
        break;
    case QEvent::Leave:
        row->setStyleSheet(rowLook("transparent"));
        break;
    case QEvent::MouseButtonPress:
        pressRow(row, *record);
        break;
    default:
        break;
    }
    // The event is never consumed here; the row still gets its normal handling.
    return QWidget::eventFilter(watched, event);
}

void MenuBarForm::pressRow(QWidget* row, const img::ImageRecord& record)
{
    if (row == ui->widget_full) {
        emit sig_full();
        close();
    } else if (row == ui->widget_open) {
        // Without the bridge's utilities the row does nothing but close the menu.
        if (CD && CD->utils) {
            CD->utils->showInFolder(record.path().toUtf8().constData());
        }
        close();
    } else if (row == ui->widget_save) {
        emit sig_saveImage();
        close();
    } else if (row == ui->widget_saveAs) {
        // The menu stays up until a folder is chosen; cancelling the dialog leaves it as it was.
        saveAs(record.name());
    } else if (row == ui->widget_top) {
        emit sig_setTop();
        close();
    } else if (row == ui->widget_setting) {
        openSettings();
    } else if (row == ui->widget_share) {
        emit sig_share();
        close();
    } else if (row == ui->widget_add) {
        emit sig_add();
        close();
    }
}

void MenuBarForm::saveAs(const QString& name)
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Open Directory"), QString(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (folder.isEmpty()) {
        return;
    }
    // The saved copy keeps the picture's file name: folder "/home/a" and name "x.png" give
    // "/home/a/x.png".
    emit sig_saveAsImage(folder + QLatin1Char('/') + name);
    hide();
}

void MenuBarForm::openSettings()
{
    ensureSettingForm();
    settingForm_->show();
    // Rereads the manager after showing, so the window opens with the current values.
    settingForm_->loadFromManager();
    hide();
    close();
}
