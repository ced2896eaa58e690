/*
 * Builds the floating control bar from its generated form, styles it with the bar's sheet read
 * from resources, and turns each button click into one of the form's signals with no other work.
 * The fit toggle is the only state it keeps. A click sets its checked flag and emits sig_srcSize,
 * while setFitChecked sets it and emits nothing. Both paths then refresh the tool tip so it names
 * the other size.
 */
#include "forms/ImageCtrlForm.h"

#include <QFile>
#include <QMessageBox>

#include "skin/SkinMgr.h"
#include "ui_ImageCtrlForm.h"

namespace {

const char* const kSheetPath = ":/themes/ctrl.css";

// The bar's sheet, scaled like every sheet: the bar keeps its size on the screen at any DPI.
QString readSheet()
{
    const QString path = QObject::tr(kSheetPath);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QMessageBox::information(nullptr, QObject::tr("open qss failed: %1").arg(path),
                                 QStringLiteral("确定"));
        // When the sheet cannot be read, the bar gets an empty sheet after the notice and is shown
        // unstyled.
        return QString();
    }
    return SkinMgr::scaleSheet(QString::fromUtf8(file.readAll()));
}

}  // namespace

ImageCtrlForm::ImageCtrlForm(QWidget* parent) : QWidget(parent), ui(new Ui::ImageCtrlForm)
{
    ui->setupUi(this);
    setStyleSheet(readSheet());
}

ImageCtrlForm::~ImageCtrlForm() = default;

void ImageCtrlForm::setFitChecked(bool checked)
{
    // setChecked does not emit the button's clicked signal, so on_pushButton_src_size_clicked and
    // sig_srcSize stay silent here.
    ui->pushButton_src_size->setChecked(checked);
    showFitToolTip();
}

bool ImageCtrlForm::isFitChecked() const
{
    return ui->pushButton_src_size->isChecked();
}

// The tool tip says what a click does next.
void ImageCtrlForm::showFitToolTip()
{
    ui->pushButton_src_size->setToolTip(isFitChecked() ? QStringLiteral("恢复原图大小")
                                                       : QStringLiteral("适应窗口大小显示"));
}

void ImageCtrlForm::on_pushButton_full_clicked()
{
    emit sig_full();
}

void ImageCtrlForm::on_pushButton_src_size_clicked(bool checked)
{
    emit sig_srcSize(checked);
    showFitToolTip();
}

void ImageCtrlForm::on_pushButton_amplification_clicked()
{
    emit sig_zoom(true);
}

void ImageCtrlForm::on_pushButton_shrink_clicked()
{
    emit sig_zoom(false);
}

// Anticlockwise reports true, which sig_rotate's parameter names a turn to the left. Clockwise
// reports false.
void ImageCtrlForm::on_pushButton_anticlockwise_clicked()
{
    emit sig_rotate(true);
}

void ImageCtrlForm::on_pushButton_clockwise_clicked()
{
    emit sig_rotate(false);
}

void ImageCtrlForm::on_pushButton_delete_clicked()
{
    emit sig_delete();
}

void ImageCtrlForm::on_pushButton_save_clicked()
{
    emit sig_save();
}
