/*
 * Builds the main window's bottom strip and routes its buttons: three open addresses published on
 * the bus, and one shows a WeChat window made on the first click.
 */
#include "forms/dialogs/FloorForm.h"

#include "bridge/IdentityKeys.h"
#include "forms/ShowWindow.h"
#include "forms/dialogs/WeChatForm.h"
#include "forms/dialogs/WebAddress.h"
#include "tessel/bridge.h"
#include "tessel/utils.h"
#include "skin/SkinMgr.h"
#include "ui_FloorForm.h"

namespace {

QString versionText()
{
    // Either CD or its app may be null; the label then reads only the prefix.
    const char* version = (CD && CD->app) ? CD->app->version() : nullptr;
    return QStringLiteral("版本：v") + QString::fromUtf8(version ? version : "");
}

}  // namespace

FloorForm::FloorForm(QWidget* parent) : QWidget(parent), ui(new Ui::FloorForm)
{
    ui->setupUi(this);
    // The sheet paints the strip's background, which a plain QWidget subclass skips.
    setAttribute(Qt::WA_StyledBackground);
    ui->pushButton_QQ->hide();
    ui->pushButton_version->setText(versionText());
    SkinMgr::applyStyle(SkinMgr::kFloor, this);
}

FloorForm::~FloorForm() = default;

void FloorForm::on_pushButton_official_clicked()
{
    viewer::openPublishedAddress(viewer::identity::kCompanyHost);
}

void FloorForm::on_pushButton_QQ_clicked()
{
    viewer::openPublishedAddress(viewer::identity::kOnlineChat);
}

void FloorForm::on_pushButton_wechat_clicked()
{
    // Made once and reused. The QPointer turns null if the owning window deletes it, so a fresh
    // one is made then.
    if (!wechat_) {
        wechat_ = new WeChatForm(window());
    }
    viewer::showCentredOver(wechat_, this);
}

void FloorForm::on_pushButton_version_clicked()
{
    viewer::openPublishedAddress(viewer::identity::kProductPage);
}
