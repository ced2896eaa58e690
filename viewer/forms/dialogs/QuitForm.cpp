/*
 * Builds the modal, frameless, always-on-top save prompt. prepare sets its text and position
 * before each showing, the two buttons answer through sig_quit, and Escape goes through
 * closeEvent, which emits sig_show.
 */
#include "forms/dialogs/QuitForm.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "skin/SkinMgr.h"
#include "bridge/WindowFrame.h"
#include "ui_QuitForm.h"

QuitForm::QuitForm(QWidget* parent) : QWidget(parent), ui(new Ui::QuitForm)
{
    ui->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() | Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("保存更改"));
    setAttribute(Qt::WA_StyledBackground);
    SkinMgr::scaleForm(this);
    viewer::requestChildFrame(this);
    SkinMgr::applyStyle(SkinMgr::kQuit, this);
}

QuitForm::~QuitForm() = default;

void QuitForm::prepare(int left, int top, int right, int bottom, bool ask)
{
    if (!ask) {
        emit sig_quit(false);
        return;
    }
    // Centring example for the move below: with left 0, right 999 and a width of 400, x is (999 -
    // 399) / 2 = 300, so the prompt spans 300 to 699.
    ui->label_logouttext->setText(
        QStringLiteral("是否在关闭之前存储对图片所做的更改？\n如果不进行存储，您的更改将会丢失"));
    // The right and bottom edges are inclusive, as a widget's geometry reports them.
    move(left + (right - left - (width() - 1)) / 2, top + (bottom - top - (height() - 1)) / 2);
}

void QuitForm::on_pushButton_save_clicked()
{
    emit sig_quit(true);
}

void QuitForm::on_pushButton_no_save_clicked()
{
    emit sig_quit(false);
}

void QuitForm::closeEvent(QCloseEvent* event)
{
    emit sig_show();
    hide();
    // Ignoring the close keeps the prompt for the next quit, and hide has already taken it off the
    // screen.
    event->ignore();
}

void QuitForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
