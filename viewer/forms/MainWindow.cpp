#include "forms/MainWindow.h"

#include <string>

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QScreen>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <json/json.h>

#include "bridge/IdentityKeys.h"
#include "forms/CenterForm.h"
#include "forms/ImageListItemForm.h"
#include "forms/KeyActions.h"
#include "forms/ListForm.h"
#include "forms/ShowWindow.h"
#include "forms/SettingForm.h"
#include "forms/dialogs/AboutUsDialog.h"
#include "forms/dialogs/FloorForm.h"
#include "forms/dialogs/HelpForm.h"
#include "forms/dialogs/QuitForm.h"
#include "forms/dialogs/WeChatForm.h"
#include "bridge/BridgeLog.h"
#include "model/ImgBrowserMgr.h"
#include "tessel/bridge.h"
#include "tessel/config.h"
#include "tessel/datas.h"
#include "skin/SkinMgr.h"
#include "bridge/WindowFrame.h"
#include "ui_MainWindow.h"
#include "view/ImageShowForm.h"

namespace {

// The window's size at 96 DPI.
constexpr int kWidth = 1122;
constexpr int kHeight = 720;
constexpr int kCenterStretch = 5;
constexpr int kListStretch = 1;

const char* const kFirstStartKey = "first_start";
const char* const kNotFirstStart = "nofirst";
const char* const kFullScreenKey = "FullScreenSignal";
const char* const kProcessSignalKey = "WindowProcessSignal";
const char* const kMenuSignalKey = "WindowMenuSignal";
// Longest wait for a Wayland compositor to answer a change of the window's state.
constexpr int kCompositorAnswerMs = 1000;
// The code the title bar's settings button publishes.
constexpr int kSettingsButton = 9;

// The title bar's look; its text comes from the identity values.
constexpr int kTitleHeight = 50;
const char* const kTitleColor = "#414145";
const char* const kTitleLogo = ":/themes/brown/logo.png";
constexpr int kTitleTextSize = 10;

bool busFlag(const bg::Value& value)
{
    switch (value.type) {
    case bg::TYPE_BOOL:
        return value.data.b;
    case bg::TYPE_INT:
        return value.data.i != 0;
    default:
        return false;
    }
}

// The integer a frame signal carries, or -1 when it carries none.
int busCode(const bg::Value& value)
{
    switch (value.type) {
    case bg::TYPE_INT:
        return value.data.i;
    case bg::TYPE_UINT:
        return static_cast<int>(value.data.u);
    case bg::TYPE_INT64:
        return static_cast<int>(value.data.lld);
    default:
        return -1;
    }
}

QString busString(const bg::Value& value)
{
    return value.type == bg::TYPE_STR && value.text ? QString::fromUtf8(value.text) : QString();
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    placeOnScreen();
    buildContents();
    setFocusPolicy(Qt::StrongFocus);
    keepKeysForTheViewer();
    showHelpOnFirstStart();
}

MainWindow::~MainWindow()
{
    stopListening();
}

// ---- construction

QRect MainWindow::placement(const QRect& available, double ratio)
{
    const QSize size = QSize(int(ratio * kWidth), int(ratio * kHeight)).boundedTo(available.size());
    return QRect(available.x() + (available.width() - size.width()) / 2,
                 available.y() + (available.height() - size.height()) / 2, size.width(), size.height());
}

void MainWindow::placeOnScreen()
{
    const double ratio = SkinMgr::instance()->ratio();
    VIEWER_LOG_DEBUG("ratio=%f", ratio);
    setStyleSheet(tr("font-family:\"Microsoft YaHei\";"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect available = screen->availableGeometry();
    setMinimumSize(minimumSize().boundedTo(available.size()));
    const QRect place = placement(available, ratio);
    resize(place.size());
    move(place.topLeft());
}

void MainWindow::buildContents()
{
    center_ = new CenterForm(this);
    list_ = new ListForm(this);
    floor_ = new FloorForm(this);
    connectForms();

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(center_);
    splitter->addWidget(list_);
    splitter->setHandleWidth(0);
    splitter->setChildrenCollapsible(false);
    splitter->setStretchFactor(0, kCenterStretch);
    splitter->setStretchFactor(1, kListStretch);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The footer keeps its own height; every pixel more goes to the pictures.
    column->addWidget(splitter, 1);
    column->addWidget(floor_);
    setCentralWidget(content);
    layout()->setSpacing(0);
    layout()->setContentsMargins(0, 0, 0, 0);

    appTitle_ = viewer::identity::busText(viewer::identity::kAppTitle);
    setWindowTitle(appTitle_);
    setWindowIcon(QIcon(QStringLiteral(":/logo.ico")));
    requestFrame();
    listenToFrame();
}

void MainWindow::keepKeysForTheViewer()
{
    // A button with the focus would take Left and Right to move the focus, and Space to
    // click itself again.
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        button->setFocusPolicy(Qt::NoFocus);
    }
}

void MainWindow::connectForms()
{
    connect(center_, &CenterForm::sig_addImage, list_, &ListForm::slot_addImage);
    connect(center_, &CenterForm::sig_setCurrent, list_, &ListForm::slot_setCurrent);
    connect(center_, &CenterForm::sig_delete, list_, &ListForm::slot_delete);
    connect(center_, &CenterForm::sig_full, this, &MainWindow::slot_full);
    connect(center_, &CenterForm::sig_setTop, this, &MainWindow::slot_setTop);
    connect(center_, &CenterForm::sig_saveUpdate, list_, &ListForm::slot_saveUpdate);
    connect(list_, &ListForm::sig_currentImage, center_, &CenterForm::slot_currentImage);
    connect(center_->imageShowForm(), &ImageShowForm::sig_shownFileChanged, this,
            &MainWindow::showShownFileInTaskBar);
}

QString MainWindow::taskBarTitle(const QString& fileName, const QString& appTitle)
{
    return fileName.isEmpty() ? appTitle : fileName + QStringLiteral(" — ") + appTitle;
}

// Only the window's own title: the bar the frame draws keeps the program's name.
void MainWindow::showShownFileInTaskBar()
{
    setWindowTitle(taskBarTitle(center_->imageShowForm()->shownFileName(), appTitle_));
}

QByteArray MainWindow::titleBarDescription(const QString& title)
{
    // jsoncpp keeps an object's members sorted by name, not in the order written; the frame
    // module reads members by name, so the order does not matter to it.
    Json::Value bar(Json::objectValue);
    bar["titleHeight"] = kTitleHeight;
    bar["titleColor"] = kTitleColor;
    bar["titleText"] = title.toStdString();
    bar["logo"] = kTitleLogo;
    bar["textSize"] = kTitleTextSize;
    bar["showSetting"] = 1;
    bar["showMenu"] = 1;
    bar["showMax"] = true;
    bar["showMin"] = true;
    bar["menu"] = tr("help:帮助中心,VERSION:版本检测,wechat:微信公众号,about:关于我们").toStdString();
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "   ";
    writer["emitUTF8"] = true;
    return QByteArray::fromStdString(Json::writeString(writer, bar));
}

void MainWindow::requestFrame()
{
    viewer::requestFrame(this, viewer::kMainWindowLabel, titleBarDescription(windowTitle()));
}

void MainWindow::listenToFrame()
{
    if (!CD || !CD->datas) {
        return;
    }
    bg::ValChangedCtx record;
    record.cb_func = &MainWindow::onFrameSignal;
    record.ctx1 = this;
    processListener_ = CD->datas->addListener(kProcessSignalKey, record);
    menuListener_ = CD->datas->addListener(kMenuSignalKey, record);
}

// The bus would otherwise call into a destroyed window on the next click of the frame.
void MainWindow::stopListening()
{
    if (!CD || !CD->datas) {
        return;
    }
    CD->datas->removeListener(kProcessSignalKey, processListener_);
    CD->datas->removeListener(kMenuSignalKey, menuListener_);
}

void MainWindow::showHelpOnFirstStart()
{
    if (!CD || !CD->config) {
        return;
    }
    const char* seen = CD->config->get(kFirstStartKey, "");
    if (seen && *seen) {
        return;
    }
    CD->config->set(kFirstStartKey, kNotFirstStart);
    CD->config->save();
    // Once the loop runs, so the help lies over the window rather than under it.
    QTimer::singleShot(0, this, &MainWindow::showHelp);
}

// ---- pictures

void MainWindow::open(const QString& path)
{
    if (!path.isEmpty()) {
        center_->slot_showIamge(path);
    }
}

// ---- the frame's buttons and menu

void MainWindow::onFrameSignal(const char* key, const bg::Value& value, const bg::ValChangedCtx& ctx)
{
    auto* window = static_cast<MainWindow*>(ctx.ctx1);
    if (!window || !key) {
        return;
    }
    const QString name = QString::fromUtf8(key);
    const int code = busCode(value);
    const QString text = busString(value);
    // Windows are made on the GUI thread only; a publisher elsewhere is served from the loop.
    if (QThread::currentThread() != window->thread()) {
        QMetaObject::invokeMethod(
            window, [window, name, code, text] { window->handleFrameSignal(name, code, text); },
            Qt::QueuedConnection);
        return;
    }
    window->handleFrameSignal(name, code, text);
}

void MainWindow::handleFrameSignal(const QString& key, int code, const QString& text)
{
    if (key == QLatin1String(kProcessSignalKey)) {
        if (code == kSettingsButton) {
            showSettings();
        }
        return;
    }
    if (key != QLatin1String(kMenuSignalKey)) {
        return;
    }
    if (text == QLatin1String("about")) {
        showAbout();
    } else if (text == QLatin1String("wechat")) {
        showWeChat();
    } else if (text == QLatin1String("help")) {
        showHelp();
    }
}

void MainWindow::showSettings()
{
    if (!settings_) {
        settings_ = new SettingForm(this);
    }
    settings_->loadFromManager();
    viewer::showCentredOver(settings_, this);
}

void MainWindow::showHelp()
{
    if (!help_) {
        help_ = new HelpForm(this);
    }
    help_->move(geometry().center() - help_->rect().center());
    viewer::bringToFront(help_);
}

void MainWindow::showAbout()
{
    if (!about_) {
        about_ = new AboutUsDialog(this);
    }
    viewer::showCentredOver(about_, this);
}

void MainWindow::showWeChat()
{
    if (!wechat_) {
        wechat_ = new WeChatForm(this);
    }
    viewer::showCentredOver(wechat_, this);
}

// ---- keyboard

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    runKeyAction(event->key(), event->modifiers());
    QMainWindow::keyPressEvent(event);
}

void MainWindow::runKeyAction(int key, Qt::KeyboardModifiers modifiers)
{
    img::ImgBrowserMgr* manager = img::ImgBrowserMgr::instance();
    switch (viewer::keyAction(key, modifiers, *manager)) {
    case viewer::KeyAction::Save:
        center_->slot_save(QString());
        break;
    case viewer::KeyAction::SaveAs:
        saveAsIntoFolder();
        break;
    case viewer::KeyAction::OpenLocation:
        center_->slot_open();
        break;
    case viewer::KeyAction::ZoomIn:
        center_->slot_zoom(true);
        break;
    case viewer::KeyAction::ZoomOut:
        center_->slot_zoom(false);
        break;
    case viewer::KeyAction::FittedSize:
        center_->slot_src();
        break;
    case viewer::KeyAction::Remove:
        center_->slot_delete();
        break;
    case viewer::KeyAction::Settings:
        showSettings();
        break;
    case viewer::KeyAction::FullScreen:
        if (!manager->isEmpty()) {
            slot_full();
        }
        break;
    case viewer::KeyAction::LeaveFullScreen:
        if (isFullScreen()) {
            slot_full();
        }
        break;
    case viewer::KeyAction::Previous:
        center_->slot_proOrNext(false);
        break;
    case viewer::KeyAction::Next:
        center_->slot_proOrNext(true);
        break;
    case viewer::KeyAction::TurnLeft:
        center_->turn(true);
        break;
    case viewer::KeyAction::TurnRight:
        center_->turn(false);
        break;
    case viewer::KeyAction::ToggleFullScreen:
        if (isFullScreen() || !manager->isEmpty()) {
            slot_full();
        }
        break;
    case viewer::KeyAction::First:
        center_->showEnd(false);
        break;
    case viewer::KeyAction::Last:
        center_->showEnd(true);
        break;
    case viewer::KeyAction::None:
        break;
    }
}

void MainWindow::saveAsIntoFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Open Directory"), QString(), QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (folder.isEmpty()) {
        return;
    }
    center_->slot_save(folder + QLatin1Char('/') + currentPictureName());
}

QString MainWindow::currentPictureName() const
{
    const ImageListItemForm* row = list_->currentItemForm();
    const img::ImageRecord* record = row ? img::ImgBrowserMgr::instance()->record(row->orderNum()) : nullptr;
    return record ? record->name() : QString();
}

// ---- full screen, front, state, pointer

void MainWindow::slot_full()
{
    if (awaitingCompositor_) {
        // Asked again before the compositor answered the last change (a held key repeats):
        // served once it has, since Qt drops a state asked for before the last one is known.
        toggleQueued_ = !toggleQueued_;
        return;
    }
    publishFullScreenToggle();
    if (isFullScreen()) {
        leaveFullScreen();
        list_->slot_setVisible(true);
        floor_->show();
        center_->slot_isFullScreen(false);
        return;
    }
    wasMaximized_ = isMaximized();
    normalSizeBeforeFullScreen_ = normalGeometry().size();
    // showFullScreen() without its request for the keyboard, which a Wayland compositor
    // refuses with a warning: the window has the keyboard already.
    setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) | Qt::WindowFullScreen);
    viewer::bringToFront(this);
    awaitCompositor(Qt::WindowFullScreen);
    list_->hide();
    floor_->hide();
    center_->slot_isFullScreen(true);
}

void MainWindow::leaveFullScreen()
{
    if (!viewer::onWayland()) {
        if (wasMaximized_) {
            showMaximized();
        } else {
            showNormal();
        }
        return;
    }
    // Asked in one go, a Wayland compositor may answer "maximised" with no size, and then ends
    // the connection because the window keeps its full-screen size. So the window goes back
    // to its normal state first and is maximised once the compositor has confirmed that.
    showNormal();
    awaitCompositor(Qt::WindowNoState);
    maximizeWhenNormal_ = wasMaximized_;
}

void MainWindow::awaitCompositor(Qt::WindowStates state)
{
    QWindow* handle = windowHandle();
    if (!viewer::onWayland() || !handle) {
        return;
    }
    if (handle != watchedHandle_) {
        handle->installEventFilter(this);
        watchedHandle_ = handle;
    }
    if (!settleGuard_) {
        settleGuard_ = new QTimer(this);
        settleGuard_->setSingleShot(true);
        settleGuard_->setInterval(kCompositorAnswerMs);
        connect(settleGuard_, &QTimer::timeout, this, &MainWindow::compositorAnswered);
    }
    awaitingCompositor_ = true;
    awaitedState_ = state;
    settleGuard_->start();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A spontaneous state change of the native window is the compositor's answer, not our
    // own request.
    if (watched == watchedHandle_ && awaitingCompositor_ && event->type() == QEvent::WindowStateChange
        && event->spontaneous() && (watchedHandle_->windowStates() & ~Qt::WindowActive) == awaitedState_) {
        // Acted on once the answer is delivered, not from inside its delivery.
        QTimer::singleShot(0, this, &MainWindow::compositorAnswered);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::compositorAnswered()
{
    if (!awaitingCompositor_) {
        return;
    }
    settleGuard_->stop();
    awaitingCompositor_ = false;
    if (maximizeWhenNormal_) {
        maximizeWhenNormal_ = false;
        if ((windowState() & ~Qt::WindowActive) == Qt::WindowNoState) {
            // The compositor may hand back the window's size before full screen, the maximised
            // one, as its normal size; restoring later should give the size before maximising.
            if (normalSizeBeforeFullScreen_.isValid()) {
                resize(normalSizeBeforeFullScreen_);
            }
            showMaximized();
            awaitCompositor(Qt::WindowMaximized);
            return;
        }
    }
    if (toggleQueued_) {
        toggleQueued_ = false;
        slot_full();
    }
}

// The frame module follows the window into and out of full screen through this value.
void MainWindow::publishFullScreenToggle()
{
    if (!CD || !CD->datas) {
        return;
    }
    const bool wasFull = busFlag(CD->datas->get(kFullScreenKey, bg::Value(false)));
    CD->datas->publish(kFullScreenKey, bg::Value(!wasFull), true);
}

void MainWindow::slot_setTop()
{
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    viewer::bringToFront(this);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) {
        return;
    }
    const Qt::WindowStates state = windowState() & ~Qt::WindowActive;
    if (state == Qt::WindowMaximized) {
        emit sg_maxWindow(true);
    } else if (state == Qt::WindowNoState) {
        emit sg_maxWindow(false);
    }
    event->accept();
}

void MainWindow::enterEvent(QEvent* event)
{
    center_->showCtrl(true);
    event->accept();
}

void MainWindow::leaveEvent(QEvent* event)
{
    center_->showCtrl(false);
    event->accept();
}

// ---- the way out

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    askBeforeQuitting();
}

void MainWindow::askBeforeQuitting()
{
    if (!quit_) {
        quit_ = new QuitForm(this);
        connect(quit_, &QuitForm::sig_quit, this, &MainWindow::slot_quit);
        connect(quit_, &QuitForm::sig_show, this, &QWidget::show);
    }
    const QRect frame = geometry();
    const bool turned = center_->imageShowForm()->rotation() != 0;
    // Unturned, the prompt answers "quit without saving" at once and is never shown.
    quit_->prepare(frame.left(), frame.top(), frame.right(), frame.bottom(), turned);
    if (turned) {
        viewer::bringToFront(quit_);
    }
}

void MainWindow::slot_quit(bool save)
{
    if (quit_) {
        quit_->hide();
    }
    if (save && !center_->slot_saveQuit()) {
        return;
    }
    QCoreApplication::quit();
}
