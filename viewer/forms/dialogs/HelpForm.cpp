#include "forms/dialogs/HelpForm.h"

#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QSvgRenderer>

#include "skin/SkinMgr.h"
#include "ui_HelpForm.h"

namespace {

const QColor kShade(20, 20, 20, 110);
const char* const kHelpSheet = ":/art/help.svg";

// The form's own reading of its sheet, scaled like the theme's copy that replaces it: a
// button polished once at the sheet's 96-DPI sizes keeps them.
QString readOwnSheet()
{
    const QString path = SkinMgr::stylePath(SkinMgr::kHelp);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QMessageBox::information(nullptr, QStringLiteral("open qss failed: %1").arg(path),
                                 QStringLiteral("确定"));
        return QString();
    }
    return SkinMgr::scaleSheet(QString::fromUtf8(file.readAll()));
}

}  // namespace

HelpForm::HelpForm(QWidget* parent)
    : QWidget(parent), ui(new Ui::HelpForm), sheet_(new QSvgRenderer(QString::fromLatin1(kHelpSheet), this))
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(ui->pushButton_close, &QPushButton::clicked, this, &QWidget::close);
    setStyleSheet(readOwnSheet());
    SkinMgr::applyStyle(SkinMgr::kHelp, this);
    // The sheet's lengths are 96-DPI lengths like the sheets': as large on any screen.
    SkinMgr::scaleForm(this);
}

HelpForm::~HelpForm() = default;

void HelpForm::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), kShade);
    if (sheet_->isValid()) {
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        sheet_->render(&painter, QRectF(rect()));
    }
    painter.end();
    QWidget::paintEvent(event);
}

void HelpForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}
