#pragma once

#include <memory>

#include <QByteArray>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

class AboutUsDialog;
class CenterForm;
class FloorForm;
class HelpForm;
class ListForm;
class QuitForm;
class SettingForm;
class WeChatForm;
class QTimer;
class QWindow;

namespace bg {
class Value;
struct ValChangedCtx;
}  // namespace bg

namespace Ui {
class MainWindow;
}

/// The viewer's window: the picture area with the thumbnail column beside it and the footer
/// below, framed by the frame module. It owns the keyboard shortcuts, full screen, the
/// windows the frame's buttons and menu ask for, and the way out (offering to save a turned
/// picture first).
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    /// Shows the picture at `path` (added to the picture table); nothing for an empty path.
    void open(const QString& path);

    /// Where the window opens: its size scaled by `ratio`, no larger than `available`, and
    /// centred in it.
    static QRect placement(const QRect& available, double ratio);
    /// The title bar the frame module draws for this window, as JSON text.
    static QByteArray titleBarDescription(const QString& title);

    CenterForm* centerForm() const { return center_; }
    ListForm* listForm() const { return list_; }
    FloorForm* floorForm() const { return floor_; }
    /// The windows made on first use; null until then.
    QuitForm* quitForm() const { return quit_; }
    SettingForm* settingForm() const { return settings_; }
    HelpForm* helpForm() const { return help_; }
    AboutUsDialog* aboutDialog() const { return about_; }
    WeChatForm* weChatForm() const { return wechat_; }

    /// What the task bar calls the window: the shown picture's file name, then the program's
    /// title; the title alone with no picture shown.
    static QString taskBarTitle(const QString& fileName, const QString& appTitle);

signals:
    void sg_maxWindow(bool maximized);
    void sig_setUserName(QString name);

public slots:
    /// Hides the quit prompt and ends the run, saving the turned picture first when `save`.
    /// A save that fails keeps the window open (the picture page has said why).
    void slot_quit(bool save);
    void slot_full();
    /// Brings the window to the front without keeping it above others.
    void slot_setTop();

    void showSettings();
    void showHelp();
    void showAbout();
    void showWeChat();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placeOnScreen();
    void buildContents();
    void connectForms();
    void requestFrame();
    void listenToFrame();
    void stopListening();
    void showHelpOnFirstStart();

    void runKeyAction(int key, Qt::KeyboardModifiers modifiers);
    /// Buttons never take the keyboard focus: the keys stay the viewer's after any click.
    void keepKeysForTheViewer();
    void showShownFileInTaskBar();
    void saveAsIntoFolder();
    QString currentPictureName() const;
    void publishFullScreenToggle();
    void leaveFullScreen();
    /// On Wayland, holds further full-screen switches until the compositor reports `state`.
    void awaitCompositor(Qt::WindowStates state);
    void compositorAnswered();
    void askBeforeQuitting();

    static void onFrameSignal(const char* key, const bg::Value& value, const bg::ValChangedCtx& ctx);
    void handleFrameSignal(const QString& key, int code, const QString& text);

    std::unique_ptr<Ui::MainWindow> ui;
    CenterForm* center_ = nullptr;
    ListForm* list_ = nullptr;
    FloorForm* floor_ = nullptr;
    bool wasMaximized_ = false;
    QSize normalSizeBeforeFullScreen_;
    // Wayland: a state change asked for and not yet reported back by the compositor.
    bool awaitingCompositor_ = false;
    Qt::WindowStates awaitedState_;
    // Leaving full screen: maximise once the compositor reports the normal state.
    bool maximizeWhenNormal_ = false;
    // A full-screen switch asked for while waiting.
    bool toggleQueued_ = false;
    QTimer* settleGuard_ = nullptr;
    QPointer<QWindow> watchedHandle_;
    int processListener_ = 0;
    int menuListener_ = 0;

    // Windows of their own, kept for the run once made. Children of this window: the window
    // manager keeps them over it, centred, without task-bar entries of their own, and they go
    // with it (so none outlives the application object).
    QuitForm* quit_ = nullptr;
    SettingForm* settings_ = nullptr;
    HelpForm* help_ = nullptr;
    AboutUsDialog* about_ = nullptr;
    WeChatForm* wechat_ = nullptr;
    QString appTitle_;
};
