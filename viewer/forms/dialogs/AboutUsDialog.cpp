/*
 * Sets up the about dialog: scaled logo, version text and a link to the user agreement that opens
 * in the desktop's browser. An event filter on the logo counts left presses. On the fifth press in
 * a row it resets the count and shows the folder holding the configuration file. Both closing and
 * rejecting the dialog reset the count, so the presses have to fall within one showing.
 */
#include "forms/dialogs/AboutUsDialog.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QIcon>
#include <QMouseEvent>
#include <QUrl>

#include "bridge/IdentityKeys.h"
#include "tessel/bridge.h"
#include "tessel/config.h"
#include "tessel/utils.h"
#include "skin/SkinMgr.h"
#include "bridge/WindowFrame.h"
#include "ui_AboutUsDialog.h"

namespace {

// The fifth press opens the folder; the count runs 0..4.
constexpr int kLastCountedClick = 4;

// The href text is HTML-escaped so that it cannot break out of the attribute.
QString agreementLink()
{
    return QStringLiteral("<a href=\"%1\" style=\"color:#4C9DFF; text-decoration:underline;\">"
                          "《用户协议》</a>")
        .arg(viewer::identity::busText(viewer::identity::kUserAgreement).toHtmlEscaped());
}

QString versionText()
{
    // With no bridge or application interface the label reads just "Ver.".
    const char* version = (CD && CD->app) ? CD->app->version() : nullptr;
    return QStringLiteral("Ver.") + QString::fromUtf8(version ? version : "");
}

void showConfigurationFolder()
{
    // Does nothing unless the bridge, its configuration and its utilities are all present.
    if (!CD || !CD->config || !CD->utils) {
        return;
    }
    const QString file = QString::fromUtf8(CD->config->filePath());
    // Opens the folder that contains the configuration file, not the file itself.
    const QString folder = QFileInfo(file).absolutePath();
    CD->utils->showInFolder(folder.toUtf8().constData());
}

}  // namespace

AboutUsDialog::AboutUsDialog(QWidget* parent) : QDialog(parent), ui(new Ui::AboutUsDialog)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("关于我们"));
    setWindowIcon(QIcon(QStringLiteral(":/themes/brown/logo.png")));
    ui->label_version->setText(versionText());
    ui->label_agreement->setText(agreementLink());
    connect(ui->label_agreement, &QLabel::linkActivated, this, &AboutUsDialog::slot_openUrl);
    ui->label_logo->installEventFilter(this);
    ui->label_logo->setText(SkinMgr::pictureHtml(QStringLiteral(":/themes/brown/logo76.png")));
    // The minimum size from the form is multiplied by the skin ratio, so the logo keeps its room
    // at high DPI.
    ui->label_logo->setMinimumSize(ui->label_logo->minimumSize() * SkinMgr::instance()->ratio());
    SkinMgr::scaleForm(this);
    viewer::requestChildFrame(this);
    SkinMgr::applyStyle(SkinMgr::kAboutUs, this);
}

AboutUsDialog::~AboutUsDialog() = default;

void AboutUsDialog::slot_openUrl(QString url)
{
    // An empty link text opens nothing.
    if (!url.isEmpty()) {
        QDesktopServices::openUrl(QUrl(url));
    }
}

bool AboutUsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->label_logo && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        countLogoClick();
    }
    return QDialog::eventFilter(watched, event);
}

void AboutUsDialog::countLogoClick()
{
    qDebug() << "about logo clicks" << logoClicks_;
    // Presses one to four raise the count from 0 to 4; the fifth finds 4, resets it and opens the
    // folder.
    if (logoClicks_ == kLastCountedClick) {
        logoClicks_ = 0;
        showConfigurationFolder();
    } else {
        ++logoClicks_;
    }
}

void AboutUsDialog::closeEvent(QCloseEvent* event)
{
    logoClicks_ = 0;
    // Accepts the close, so the dialog always closes.
    event->accept();
}

// Escape hides the dialog without a close event; it starts the count afresh all the same.
void AboutUsDialog::reject()
{
    logoClicks_ = 0;
    QDialog::reject();
}
