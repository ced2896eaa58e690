// What the window manager and the task bar learn of the viewer's windows, read back from the
// X server with xprop: their titles, and the main window as the owner of every other one.
// Runs on a real X display (CMake starts it under Xvfb).
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "ViewerFixture.h"
#include "forms/CenterForm.h"
#include "forms/MainWindow.h"
#include "forms/SettingForm.h"
#include "forms/dialogs/AboutUsDialog.h"
#include "forms/dialogs/FloorForm.h"
#include "forms/dialogs/HelpForm.h"
#include "forms/dialogs/QuitForm.h"
#include "forms/dialogs/WeChatForm.h"
#include "model/ImgBrowserMgr.h"
#include "tessel/bridge.h"
#include "tessel/config.h"
#include "view/ImageShowForm.h"

namespace {

constexpr int kWaitMs = 15000;

// The text xprop prints for `property` of the X window of `widget`.
QString xprop(const QWidget* widget, const char* property)
{
    QProcess process;
    process.start("xprop", {"-id", QString::number(widget->winId()), property});
    process.waitForFinished(kWaitMs);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The title the task bar shows: the UTF-8 name the window gives the window manager.
QString taskBarName(const QWidget* widget)
{
    const QRegularExpressionMatch quoted =
        QRegularExpression("= \"(.*)\"$").match(xprop(widget, "_NET_WM_NAME"));
    return quoted.hasMatch() ? quoted.captured(1) : QString();
}

// The X window `widget` is transient for (the window the manager keeps it over), or 0.
quint64 ownerOf(const QWidget* widget)
{
    const QRegularExpressionMatch id =
        QRegularExpression("window id # (0x[0-9a-fA-F]+)").match(xprop(widget, "WM_TRANSIENT_FOR"));
    return id.hasMatch() ? id.captured(1).toULongLong(nullptr, 16) : 0;
}

class WindowsOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "runs on a real X display";
        viewer_test::resetManager();
        CD->config->set("first_start", "nofirst");
        folder_ = viewer_test::freshFolder("x11");
        window_ = std::make_unique<MainWindow>();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override
    {
        window_.reset();
        viewer_test::resetManager();
    }

    int open(const QString& name)
    {
        window_->open(viewer_test::writePicture(folder_ + "/" + name, QSize(60, 40)));
        const int id = img::ImgBrowserMgr::instance()->records().rbegin()->first;
        ImageShowForm* page = window_->centerForm()->imageShowForm();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(page->currentId(), id, kWaitMs); }();
        return id;
    }

    QString folder_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(WindowsOnX11, TheTaskBarNamesTheShownFile)
{
    EXPECT_EQ(taskBarName(window_.get()), "Pictavo");
    open("first.png");
    open("sunset <b>.png");
    // QTRY only waits (it reports nothing to gtest); the check after it does.
    [&] { QTRY_COMPARE_WITH_TIMEOUT(taskBarName(window_.get()), QString("sunset <b>.png — Pictavo"), kWaitMs); }();
    EXPECT_EQ(taskBarName(window_.get()), "sunset <b>.png — Pictavo");
    QTest::keyClick(window_.get(), Qt::Key_Left);
    [&] { QTRY_COMPARE_WITH_TIMEOUT(taskBarName(window_.get()), QString("first.png — Pictavo"), kWaitMs); }();
    EXPECT_EQ(taskBarName(window_.get()), "first.png — Pictavo");
    // Removed, nothing is shown: the program's name alone.
    window_->centerForm()->imageShowForm()->slot_delete();
    [&] { QTRY_COMPARE_WITH_TIMEOUT(taskBarName(window_.get()), QString("Pictavo"), kWaitMs); }();
    EXPECT_EQ(taskBarName(window_.get()), "Pictavo");
}

TEST_F(WindowsOnX11, EveryOtherWindowBelongsToTheMainWindowAndSaysWhatItIs)
{
    open("turned.png");
    window_->centerForm()->imageShowForm()->slot_rotate(false);
    const quint64 main = window_->winId();
    const struct {
        const char* title;
        std::function<QWidget*()> show;
    } windows[] = {
        {"功能设置", [this] { window_->showSettings(); return window_->settingForm(); }},
        {"帮助中心", [this] { window_->showHelp(); return window_->helpForm(); }},
        {"关于我们", [this] { window_->showAbout(); return window_->aboutDialog(); }},
        {"微信公众号", [this] { window_->showWeChat(); return window_->weChatForm(); }},
        {"微信公众号", [this] {
             window_->floorForm()->findChild<QAbstractButton*>("pushButton_wechat")->click();
             return static_cast<QWidget*>(window_->floorForm()->weChatForm());
         }},
        {"保存更改", [this] { window_->close(); return window_->quitForm(); }},
    };
    for (const auto& w : windows) {
        QWidget* shown = w.show();
        ASSERT_NE(shown, nullptr) << w.title;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown)) << w.title;
        EXPECT_EQ(ownerOf(shown), main) << w.title;
        EXPECT_EQ(taskBarName(shown), QString::fromUtf8(w.title));
        shown->hide();
    }
}

TEST_F(WindowsOnX11, MessageBoxesBelongToTheMainWindow)
{
    open("kept.png");
    quint64 owner = 0;
    QString title;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (box && box->isVisible() && QTest::qWaitForWindowExposed(box)) {
                owner = ownerOf(box);
                title = taskBarName(box);
                box->escapeButton()->click();
                return;
            }
        }
    });
    answer.start(20);
    window_->centerForm()->slot_delete();
    EXPECT_EQ(owner, window_->winId());
    EXPECT_EQ(title, "提示");
}

}  // namespace
