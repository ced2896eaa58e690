/*
 * Links the host's data bus and the framed main window in both directions. Bus signals for title,
 * full screen, user name and login arrive through processWindowSignal into onWindowSignal and are
 * applied to the main FramelessWidgetHelper while one is set. Title-bar buttons go the other way:
 * they are published as numeric codes under the process key, and menu keys under the menu key. The
 * version entry is the exception and runs the update check instead. The automatic check asks
 * NetMgr, compares the service version on the bus with the application's own, and shows the offer
 * dialog after a delay.
 */
#include "module/vellum_obj.h"

#include <cstring>

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "frameless/frameless_widget_helper.h"
#include "module/bridge_access.h"
#include "module/module_vellum.h"
#include "module/vellum_log.h"
#include "tessel/datas.h"
#include "tessel/utils.h"
#include "title/frameless_title_widget.h"
#include "update/net_mgr.h"
#include "update/service_settings.h"
#include "update/update_check_dialog.h"
#include "update/version_offer.h"
#include "update/web_address.h"

namespace {

constexpr const char* kHeaderTitleKey = "HeaderTitleSignal";
constexpr const char* kFullScreenKey = "FullScreenSignal";
constexpr const char* kUserNameKey = "UserNameSignal";
constexpr const char* kNeedLoginKey = "NeedLoginSignal";
// The order in which the listeners are registered and keys are matched.
constexpr const char* kWindowKeys[] = {kHeaderTitleKey, kFullScreenKey, kUserNameKey, kNeedLoginKey};

constexpr const char* kProcessSignalKey = "WindowProcessSignal";
constexpr const char* kMenuSignalKey = "WindowMenuSignal";
// The menu entry that stays inside Vellum: it asks for the update check.
constexpr const char* kVersionMenuKey = "VERSION";

// These values are published as they are on the bus, so changing one changes what the listeners
// receive.
enum ProcessCode : int {
    kCodeOpen = 3,
    kCodeNew = 4,
    kCodeSave = 5,
    kCodeExport = 7,
    kCodeArchive = 8,
    kCodeSetting = 9,
    kCodeLogin = 20,
};

// An offer found by the automatic check waits this long before the dialog shows.
constexpr int kOfferDelayMs = 2000;
constexpr const char* kServiceVersionKey = "app_current_version";
constexpr const char* kUpdateCheckSlot = "slot_updateCheckCallBack";

QString ownVersion()
{
    bg::Abstract_App* app = vellum::appInfo();
    // A missing app record or version becomes an empty string, and that string goes into the
    // version comparison.
    const char* version = app != nullptr ? app->version() : nullptr;
    return QString::fromUtf8(version != nullptr ? version : "");
}

QString serviceVersion()
{
    return QString::fromStdString(updatecheck::busText(kServiceVersionKey));
}

// Strings cross the bridge as UTF-8.
QString textOf(const bg::Value& value)
{
    if (value.text == nullptr)
        return QString();
    return QString::fromUtf8(value.text);
}

// A flag may arrive as any numeric kind; its whole payload counts, not one byte of it.
bool flagOf(const bg::Value& value)
{
    switch (value.type) {
    case bg::TYPE_BOOL:
        return value.data.b;
    case bg::TYPE_INT:
        return value.data.i != 0;
    case bg::TYPE_UINT:
        return value.data.u != 0;
    case bg::TYPE_INT64:
        return value.data.lld != 0;
    case bg::TYPE_SINGLE:
        return value.data.f != 0.0f;
    case bg::TYPE_DOUBLE:
        return value.data.d != 0.0;
    // Types not listed, text included, count as false.
    default:
        return false;
    }
}

}  // namespace

VellumObj::VellumObj(QObject* parent) : QObject(parent) {}

void VellumObj::listen(bg::Abstract_Datas* bus)
{
    // Listening again first removes the old listeners, so repeated calls never register a key
    // twice.
    stopListening();
    bus_ = bus;
    if (bus_ == nullptr)
        return;
    bg::ValChangedCtx record;
    record.cb_func = processWindowSignal;
    record.ctx1 = this;
    // The ids are pushed in kWindowKeys order, and stopListening relies on index i pairing each id
    // with its key.
    for (const char* key : kWindowKeys)
        listenerIds_.push_back(bus_->addListener(key, record));
}

void VellumObj::stopListening()
{
    if (bus_ != nullptr) {
        // Without a bus the ids are only cleared, since there is nothing to remove them from.
        for (size_t i = 0; i < listenerIds_.size(); ++i)
            bus_->removeListener(kWindowKeys[i], listenerIds_[i]);
    }
    listenerIds_.clear();
    bus_ = nullptr;
}

void VellumObj::setMainFrameless(FramelessWidgetHelper* helper)
{
    main_ = helper;
    // The helper is kept even without a title bar, so bus signals still reach it; only the button
    // connections are skipped.
    if (helper == nullptr || helper->titleBar() == nullptr)
        return;
    FrameLessTitleWidget* bar = helper->titleBar();
    connect(bar, &FrameLessTitleWidget::sigArchive, this, &VellumObj::slot_archive);
    connect(bar, &FrameLessTitleWidget::sigExport, this, &VellumObj::slot_export);
    connect(bar, &FrameLessTitleWidget::sigNew, this, &VellumObj::slot_new);
    connect(bar, &FrameLessTitleWidget::sigOpen, this, &VellumObj::slot_open);
    connect(bar, &FrameLessTitleWidget::sigSave, this, &VellumObj::slot_save);
    connect(bar, &FrameLessTitleWidget::sigSetting, this, &VellumObj::slot_setting);
    connect(bar, &FrameLessTitleWidget::sigLogin, this, &VellumObj::slot_login);
    connect(bar, &FrameLessTitleWidget::sigMenu, this, &VellumObj::slot_menu);
}

FramelessWidgetHelper* VellumObj::mainFrameless() const
{
    return main_.data();
}

void VellumObj::setHeaderText(const QString& text)
{
    if (main_)
        main_->setHeaderText(text);
}

void VellumObj::setFullScreen(bool full)
{
    if (main_)
        main_->setFullScreen(full);
}

void VellumObj::onWindowSignal(const char* key, const bg::Value& value)
{
    // Signals that arrive before a main window is framed are dropped, not queued.
    if (!main_)
        return;
    if (std::strcmp(key, kHeaderTitleKey) == 0)
        setHeaderText(textOf(value));
    else if (std::strcmp(key, kFullScreenKey) == 0)
        setFullScreen(flagOf(value));
    else if (std::strcmp(key, kUserNameKey) == 0) {
        const QString name = textOf(value);
        // An empty name also turns off the highlight.
        slot_userName(name, !name.isEmpty());
    } else if (std::strcmp(key, kNeedLoginKey) == 0)
        slot_login();
}

void VellumObj::slot_new()
{
    publishProcessSignal(kCodeNew);
}

void VellumObj::slot_open()
{
    publishProcessSignal(kCodeOpen);
}

void VellumObj::slot_save()
{
    publishProcessSignal(kCodeSave);
}

void VellumObj::slot_archive()
{
    publishProcessSignal(kCodeArchive);
}

void VellumObj::slot_export()
{
    publishProcessSignal(kCodeExport);
}

void VellumObj::slot_setting()
{
    publishProcessSignal(kCodeSetting);
}

void VellumObj::slot_login()
{
    publishProcessSignal(kCodeLogin);
}

void VellumObj::slot_menu(const QString& key)
{
    // The match ignores case, so "version" also runs the manual check instead of reaching the bus.
    if (key.compare(QLatin1String(kVersionMenuKey), Qt::CaseInsensitive) == 0) {
        slot_updateCheck(false);
        return;
    }
    if (bus_ != nullptr)
        bus_->publish(kMenuSignalKey, bg::Value(key.toUtf8().constData()), true);
}

void VellumObj::slot_userName(const QString& name, bool highlighted)
{
    if (main_)
        main_->slot_setUserName(name, highlighted);
}

void VellumObj::slot_delayCheckVersion()
{
    NetMgr* requests = NetMgr::instance();
    // UniqueConnection keeps repeated checks from connecting the abort log more than once.
    connect(requests, &NetMgr::requestsAborted, this, &VellumObj::slot_requestsAborted, Qt::UniqueConnection);
    // NetMgr reports the answer by calling slot_updateCheckCallBack by name.
    const int32_t id = requests->vip_versionChecking(this, kUpdateCheckSlot);
    VELLUM_LOG_ERROR("---- automatic update check: request %d", id);
}

void VellumObj::slot_updateCheckCallBack(const QString& jsonResult, const QString& errMsg)
{
    Q_UNUSED(jsonResult);
    // A failed automatic check stays silent for the person.
    if (!errMsg.isEmpty()) {
        VELLUM_LOG_ERROR("---- update check failed: %s", errMsg.toUtf8().constData());
        return;
    }
    // Only the service version found on the bus is compared with the own version; jsonResult
    // itself is not read.
    const QString own = ownVersion();
    const QString offered = serviceVersion();
    const bool newer = updatecheck::serviceOffersUpdate(own, offered);
    VELLUM_LOG_ERROR("---- update check answered: own %s, service %s, newer %d", own.toUtf8().constData(),
                     offered.toUtf8().constData(), newer ? 1 : 0);
    // Because the timer is tied to this, the call is dropped if the object goes first, and after
    // the delay slot_updateCheck compares the versions again before showing anything.
    if (newer)
        QTimer::singleShot(kOfferDelayMs, this, [this] { slot_updateCheck(true); });
}

void VellumObj::slot_requestsAborted(int count)
{
    VELLUM_LOG_ERROR("---- closing: %d update request(s) cancelled", count);
}

void VellumObj::slot_updateCheck(bool automatic)
{
    const QString own = ownVersion();
    if (updatecheck::serviceOffersUpdate(own, serviceVersion())) {
        UpdateCheckDialog* dialog = updateDialog();
        // Only the automatic call honours the ignore setting; a menu request shows the dialog
        // regardless.
        if (automatic && dialog->ignoreUpdate()) {
            VELLUM_LOG_ERROR("---- update offer not shown: reminders are off");
            return;
        }
        dialog->show();
        return;
    }
    // Nobody asked: an automatic call whose offer was replaced meanwhile shows nothing.
    if (automatic) {
        VELLUM_LOG_ERROR("---- update offer not shown: a later answer withdrew it");
        return;
    }
    // A manual check with no newer version reports the own version and the maker's site.
    showUpToDateBox(own);
}

UpdateCheckDialog* VellumObj::updateDialog()
{
    if (updateDialog_)
        return updateDialog_;
    // The dialog is created on first use and reused while it exists.
    updateDialog_ = new UpdateCheckDialog(nullptr);
    // The module object outlives the application object; the dialog must not.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, updateDialog_.data(),
            &QObject::deleteLater);
    return updateDialog_;
}

void VellumObj::showUpToDateBox(const QString& own)
{
    const QString site = QString::fromStdString(updatecheck::makerSite());
    // The box is parented to the helper's parent when that is a widget, and has no parent
    // otherwise.
    QWidget* mainWindow = main_ ? qobject_cast<QWidget*>(main_->parent()) : nullptr;
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"),
                    QStringLiteral("当前版本 %1\n请上官网查看最新版本 ").arg(own) + site, QMessageBox::NoButton,
                    mainWindow);
    // Both buttons share a role so that they keep this order on every desktop.
    QPushButton* visit = box.addButton(QStringLiteral("去官网看看"), QMessageBox::ActionRole);
    QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::ActionRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    // exec blocks in a local event loop until a button is chosen, and Escape counts as OK.
    box.exec();
    // A failure to open the site is only logged.
    if (box.clickedButton() == visit && !updatecheck::openWebAddress(site))
        VELLUM_LOG_ERROR("---- the maker's site could not be opened: %s", site.toUtf8().constData());
}

void VellumObj::publishProcessSignal(int code)
{
    // Without a bus, as after uninit, button presses are dropped without notice.
    if (bus_ != nullptr)
        bus_->publish(kProcessSignalKey, bg::Value(code), true);
}
