#include "update/update_check_dialog.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "frameless/window_focus.h"
#include "module/bridge_access.h"
#include "module/module_vellum.h"
#include "module/vellum_log.h"
#include "skin/skin_mgr.h"
#include "tessel/bridge.h"
#include "tessel/utils.h"
#include "ui_update_check_dialog.h"
#include "update/service_settings.h"
#include "update/web_address.h"

namespace {

// Sizes before the screen's DPI scale.
constexpr int kDialogWidth = 430;
constexpr int kDialogHeight = 460;
constexpr int kCopyBoxWidth = 400;
constexpr int kCopyBoxHeight = 120;
// The header band is the dialog's caption: it moves the window, and it has no title bar of
// its own.
constexpr int kHeaderHeight = 80;
constexpr const char* kFrameMessage = "this is update widget handle";
constexpr const char* kModuleName = "Vellum";

QString applicationName()
{
    bg::Abstract_App* app = vellum::appInfo();
    const char* name = app != nullptr ? app->appName() : nullptr;
    return QString::fromUtf8(name != nullptr ? name : "");
}

QString busString(const char* key)
{
    return QString::fromStdString(updatecheck::busText(key));
}

int scaled(int size)
{
    return static_cast<int>(size * SkinMgr::scale());
}

}  // namespace

UpdateCheckDialog::UpdateCheckDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui::UpdateCheckDialog)
{
    ui->setupUi(this);
    setFixedSize(scaled(kDialogWidth), scaled(kDialogHeight));
    setWindowModality(Qt::ApplicationModal);
    frameThroughBridge();
    SkinMgr::inst()->setSkin(SkinMgr::SkinUpdateDialog, this);
    readCfg();
}

UpdateCheckDialog::~UpdateCheckDialog() = default;

void UpdateCheckDialog::frameThroughBridge()
{
    QJsonObject style;
    style[QStringLiteral("titleHeight")] = kHeaderHeight;
    style[QStringLiteral("showTitleBar")] = false;
    // The close button lies in the caption band; listing it keeps its clicks its own.
    style[QStringLiteral("btns")] = QJsonArray{QString::asprintf("%p", static_cast<void*>(ui->toolButton_updateclose))};
    const QByteArray styleText = QJsonDocument(style).toJson(QJsonDocument::Compact);

    bg::MSG_DATA m;
    m.id = kMsgFrameWindow;
    m.param = 0;
    m.msg = kFrameMessage;
    m.ptr = this;
    m.data = styleText.constData();
    bg::Interface* sender = Mod != nullptr ? static_cast<bg::Interface*>(Mod) : CD;
    // Vellum answers every message it takes with a pointer to itself.
    if (sender == nullptr || sender->send_msg(kModuleName, m).type != bg::TYPE_PTR)
        VELLUM_LOG_ERROR("---- the update dialog could not be framed");
}

void UpdateCheckDialog::show()
{
    downloadUrl_ = busString("app_download_url");
    forced_ = updatecheck::busInt("app_force_update", -1) == 1;
    ui->pt_info->setPlainText(detailsText());
    QDialog::show();
    raise();
    vellum::askForKeyboard(this);
}

QString UpdateCheckDialog::detailsText() const
{
    // One template per line: a value that holds "%1" is never expanded again.
    return QStringLiteral("产品名： %1\n").arg(applicationName())
        + QStringLiteral("新版本： %1\n").arg(busString("app_current_version"))
        + QStringLiteral("发布日期：%1\n").arg(busString("app_update_time"))
        + QStringLiteral("下载地址：%1\n").arg(downloadUrl_)
        + QStringLiteral("更新说明：\n%1\n").arg(busString("app_update_brief"));
}

bool UpdateCheckDialog::ignoreUpdate() const
{
    return ui->checkBox_updateIgnore->isChecked();
}

void UpdateCheckDialog::readCfg()
{
    ui->checkBox_updateIgnore->setChecked(updatecheck::adminConfigText(updatecheck::kIgnoreUpdateKey) == "1");
}

void UpdateCheckDialog::gotoOrvane(const QString& url)
{
    if (updatecheck::openWebAddress(url))
        return;
    QInputDialog copyBox(this);
    copyBox.setWindowTitle(QStringLiteral("启动默认浏览器失败"));
    copyBox.setLabelText(QStringLiteral("复制以下地址到浏览器中打开:"));
    copyBox.setTextValue(url);
    // The rest of the product speaks Chinese; Qt's own button texts would not.
    copyBox.setOkButtonText(QStringLiteral("确定"));
    copyBox.setCancelButtonText(QStringLiteral("取消"));
    copyBox.setFixedSize(scaled(kCopyBoxWidth), scaled(kCopyBoxHeight));
    copyBox.setModal(true);
    copyBox.exec();
}

QString UpdateCheckDialog::downloadUrl() const
{
    return downloadUrl_;
}

bool UpdateCheckDialog::isForced() const
{
    return forced_;
}

void UpdateCheckDialog::done(int result)
{
    // A forced update may not be declined: the application ends with the dialog.
    if (forced_)
        QCoreApplication::exit(0);
    QDialog::done(result);
}

void UpdateCheckDialog::on_pb_update_clicked()
{
    gotoOrvane(downloadUrl_);
}

void UpdateCheckDialog::on_toolButton_updateclose_clicked()
{
    close();
}

void UpdateCheckDialog::on_checkBox_updateIgnore_clicked(bool checked)
{
    if (!updatecheck::saveAdminConfigText(updatecheck::kIgnoreUpdateKey, checked ? "1" : "0"))
        VELLUM_LOG_ERROR("---- the update preference could not be saved");
}
