// The context menu of a picture: its rows, hints and the settings form it keeps.
#include <QApplication>
#include <QGraphicsView>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "DialogCatchers.h"
#include "ViewerFixture.h"
#include "forms/MenuBarForm.h"
#include "forms/SettingForm.h"
#include "model/ImgBrowserMgr.h"

using img::ImgBrowserMgr;

namespace {

// Every test starts from a reset shared manager holding one 8x8 picture in a fresh folder, and a
// shown menu built for that picture's id with the fixture's view passed in both view arguments.
class MenuBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting first keeps records and shortcuts left by earlier tests from changing the id
        // read below or the hints checked later.
        viewer_test::resetManager();
        folder = viewer_test::freshFolder("menu");
        ImgBrowserMgr::instance()->addImages(
            {viewer_test::writePicture(folder + "/a.png", QSize(8, 8))});
        // rbegin takes the largest id, which is the picture just added, because ids grow in the
        // order of adding and are not reused.
        id = ImgBrowserMgr::instance()->records().rbegin()->first;
        menu = new MenuBarForm(id, &view, &view);
        menu->show();
    }

    QWidget* row(const char* name) { return menu->findChild<QWidget*>(name); }
    QString text(const char* label) { return menu->findChild<QLabel*>(label)->text(); }

    // Where a person clicks a row: on its title, which hands the press to the row.
    void clickRow(const char* name)
    {
        // The row's object name maps to its title label: "widget_saveAs" becomes
        // "label_saveAs_title".
        const QString title = QString(name).replace("widget_", "label_") + "_title";
        QTest::mouseClick(menu->findChild<QLabel*>(title), Qt::LeftButton);
    }

    // Sends a bare Enter or Leave event synchronously, so the row's hover handling has run before
    // the next line without moving the real cursor.
    static void hover(QWidget* widget, QEvent::Type type)
    {
        QEvent event(type);
        QApplication::sendEvent(widget, &event);
    }

    QString folder;
    int id = -1;
    // The view is a value member, so it already exists when SetUp hands its address to the menu.
    QGraphicsView view;
    MenuBarForm* menu = nullptr;
};

TEST_F(MenuBarTest, HintsReadAsTheSettingsFormShowsTheShortcuts)
{
    // The top and share rows start hidden, while the rows checked below carry their hints.
    EXPECT_TRUE(row("widget_top")->isHidden());
    EXPECT_TRUE(row("widget_share")->isHidden());
    EXPECT_EQ(text("label_save"), "Ctrl + S");
    // The Shift hint is written without spaces around "+", unlike the Ctrl hints.
    EXPECT_EQ(text("label_saveAs"), "Shift+S");
    EXPECT_EQ(text("label_open"), "Ctrl + D");
    EXPECT_EQ(text("label_full"), "Enter");
    EXPECT_EQ(text("label_setting"), "F10");

    // Changing the save key keeps its Ctrl prefix in the hint, and the full-screen key is still
    // shown with no modifier.
    ImgBrowserMgr::instance()->setShortcut(img::kShortcutSave, Qt::Key_P);
    ImgBrowserMgr::instance()->setShortcut(img::kShortcutFull, Qt::Key_F11);
    // refreshHints rereads the shortcuts from the manager into the hint labels.
    menu->refreshHints();
    EXPECT_EQ(text("label_save"), "Ctrl + P");
    EXPECT_EQ(text("label_full"), "F11");
}

TEST_F(MenuBarTest, RowsEmitTheirSignalAndCloseTheMenu)
{
    const struct {
        const char* row;
        const char* signal;
    } cases[] = {
        {"widget_full", SIGNAL(sig_full())},
        {"widget_save", SIGNAL(sig_saveImage())},
        {"widget_add", SIGNAL(sig_add())},
    };
    for (const auto& c : cases) {
        // A new spy for each row keeps each count at zero to start, and the menu is shown again
        // because the previous click hid it.
        QSignalSpy emitted(menu, c.signal);
        menu->show();
        clickRow(c.row);
        EXPECT_EQ(emitted.count(), 1) << c.row;
        EXPECT_FALSE(menu->isVisible()) << c.row;
    }
}

TEST_F(MenuBarTest, RowsLightUpUnderThePointer)
{
    hover(row("widget_save"), QEvent::Enter);
    EXPECT_EQ(row("widget_save")->styleSheet(), "background-color: #90C8F6;");
    hover(row("widget_save"), QEvent::Leave);
    EXPECT_EQ(row("widget_save")->styleSheet(), "background-color: transparent;");
}

TEST_F(MenuBarTest, SaveAsEmitsTheChosenFolderAndThePicturesName)
{
    QSignalSpy saved(menu, &MenuBarForm::sig_saveAsImage);
    {
        // This catcher answers the next folder dialog with an empty string, which stands for a
        // cancel; its scope ends before the second catcher is set up.
        viewer_test::FileDialogCatcher cancel{QString()};
        clickRow("widget_saveAs");
        EXPECT_EQ(cancel.caught(), 1);
    }
    EXPECT_EQ(saved.count(), 0);

    const QString target = viewer_test::freshFolder("target");
    viewer_test::FileDialogCatcher choose(target);
    clickRow("widget_saveAs");
    EXPECT_EQ(choose.caption(), "Open Directory");
    ASSERT_EQ(saved.count(), 1);
    // The signal's argument joins the chosen folder with the picture's file name, so a target of F
    // gives F + "/a.png".
    EXPECT_EQ(saved[0][0].toString(), target + "/a.png");
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(MenuBarTest, RowsAreInertOnceThePictureIsGone)
{
    // The menu still holds the removed id, so hover and click do nothing: no signal, no style
    // sheet at all (not even transparent), and the menu stays open.
    ImgBrowserMgr::instance()->removeImage(id);
    QSignalSpy full(menu, &MenuBarForm::sig_full);
    hover(row("widget_full"), QEvent::Enter);
    clickRow("widget_full");
    EXPECT_EQ(full.count(), 0);
    EXPECT_TRUE(row("widget_full")->styleSheet().isEmpty());
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(MenuBarTest, SettingsRowShowsTheMenusOwnWindowWhichDiesWithTheMenu)
{
    clickRow("widget_setting");
    // QPointer becomes null once the form is destroyed, which lets the end of the test see that
    // the window died with the menu.
    QPointer<SettingForm> settings = menu->settingForm();
    ASSERT_FALSE(settings.isNull());
    EXPECT_TRUE(settings->isWindow());
    EXPECT_TRUE(settings->isVisible());
    EXPECT_FALSE(menu->isVisible());

    delete menu;
    EXPECT_TRUE(settings.isNull());
}

}  // namespace
