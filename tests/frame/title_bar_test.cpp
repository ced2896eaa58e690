// The title bar as a person sees it: which elements show for which style, the menu, the
// login label, the colours it paints in.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

#include "module/module_vellum.h"
#include "module_log.h"
#include "tessel/utils.h"
#include "title/frameless_title_widget.h"

namespace {

// Elements that a main window's bar shows by default and every other bar hides. The title and
// close button are checked separately because both kinds of bar show them.
const char* const kMainOnly[] = {"toolButton_min", "toolButton_max", "label_logo", "toolButton_new",
                                 "toolButton_open", "toolButton_save", "toolButton_archive",
                                 "toolButton_export", "label_version", "label_user", "label_header",
                                 "toolButton_setting", "toolButton_other", "toolButton_user"};

// A missing element counts as a failure and as not shown. isVisibleTo judges visibility relative
// to the bar, so it works before the bar itself is shown.
bool shows(FrameLessTitleWidget& bar, const char* name)
{
    auto* element = bar.findChild<QWidget*>(QLatin1String(name));
    EXPECT_NE(element, nullptr) << name;
    return element != nullptr && element->isVisibleTo(&bar);
}

// Widens the bar so the head has room to sample, then reads the pixel at the middle of row 1, away
// from the corners.
QColor paintedColour(FrameLessTitleWidget& bar)
{
    auto* head = bar.findChild<QWidget*>(QStringLiteral("widget_head"));
    bar.resize(600, bar.height());
    const QImage image = head->grab().toImage();
    return image.pixelColor(image.width() / 2, 1);
}

TEST(TitleBar, EmptyStyleOnAMainWindowShowsEverythingAtTheDefaultHeight)
{
    FrameLessTitleWidget bar(QString(), true);
    for (const char* name : kMainOnly)
        EXPECT_TRUE(shows(bar, name)) << name;
    EXPECT_TRUE(shows(bar, "label_title"));
    EXPECT_TRUE(shows(bar, "toolButton_close"));
    // 44 is the height when the style is empty.
    EXPECT_EQ(bar.height(), 44);
    EXPECT_EQ(paintedColour(bar), FrameLessTitleWidget::sharedTitleColor());
    // With no user set, the header shows the placeholder [未知].
    EXPECT_EQ(bar.findChild<QLabel*>(QStringLiteral("label_header"))->text(), QStringLiteral("[未知]"));
}

TEST(TitleBar, OtherWindowsShowTitleAndCloseOnly)
{
    FrameLessTitleWidget bar(QString(), false);
    for (const char* name : kMainOnly)
        EXPECT_FALSE(shows(bar, name)) << name;
    EXPECT_TRUE(shows(bar, "label_title"));
    EXPECT_TRUE(shows(bar, "toolButton_close"));
}

TEST(TitleBar, StyleChoosesElementsHeightAndFontSizes)
{
    // The log's module provides Mod. Mod->app points at the local App only while the bar is built,
    // which is when the version text is read, and it is cleared before app goes out of scope.
    ModuleLog log;
    bg::App app;
    app.setVersion("2.4.1");
    Mod->app = &app;
    FrameLessTitleWidget bar(QStringLiteral(R"({"titleText": "看图", "showMin": 1, "showMax": true,
        "showSetting": 1, "showVersion": true, "titleHeight": 50, "titleTextSize": 12})"), true);
    Mod->app = nullptr;
    EXPECT_TRUE(shows(bar, "toolButton_min") && shows(bar, "toolButton_max") && shows(bar, "toolButton_setting"));
    // Only the listed flags turn elements on, so the other button, header and logo stay hidden.
    EXPECT_FALSE(shows(bar, "toolButton_other") || shows(bar, "label_header") || shows(bar, "label_logo"));
    EXPECT_EQ(bar.height(), 50);
    EXPECT_EQ(bar.titleText(), QStringLiteral("看图"));
    EXPECT_EQ(bar.findChild<QLabel*>(QStringLiteral("label_version"))->text(), QStringLiteral("v2.4.1"));
    EXPECT_TRUE(bar.findChild<QLabel*>(QStringLiteral("label_title"))->styleSheet().contains(QStringLiteral("font-size:12pt;")));
    EXPECT_TRUE(bar.findChild<QLabel*>(QStringLiteral("label_header"))->styleSheet().contains(QStringLiteral("font-size:8pt;")));
}

TEST(TitleBar, InvalidStyleIsLoggedAndLeavesTheDefaults)
{
    ModuleLog log;
    // The JSON is cut short. The log quotes the raw style text, and the bar keeps its defaults,
    // including having no menu.
    FrameLessTitleWidget bar(QStringLiteral("{\"showMin\": "), true);
    EXPECT_NE(log.text().find("style json error: {\"showMin\": "), std::string::npos) << log.text();
    EXPECT_TRUE(shows(bar, "toolButton_min"));
    EXPECT_EQ(bar.height(), 44);
    EXPECT_EQ(bar.menu(), nullptr);
}

TEST(TitleBar, MenuFollowsTheDescriptionAndReportsTheChosenKey)
{
    // "bad" has no colon and is dropped, but it still counts as an entry. That makes about the
    // fourth entry, which gets a separator first, so the menu holds two actions, a separator and
    // about.
    FrameLessTitleWidget bar(QStringLiteral(R"({"menu": "help:帮助中心,VERSION:版本检测,bad,about:关于我们"})"), true);
    QMenu* menu = bar.menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(bar.menu(), menu) << "built once";
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("帮助中心"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("版本检测"));
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), QStringLiteral("关于我们"));

    QSignalSpy chosen(&bar, &FrameLessTitleWidget::sigMenu);
    actions[3]->trigger();
    ASSERT_EQ(chosen.count(), 1);
    // sigMenu carries the entry's key, not its label.
    EXPECT_EQ(chosen[0][0].toString(), QStringLiteral("about"));

    FrameLessTitleWidget plain(QStringLiteral("{}"), true);
    // A style without a menu gives no menu at all.
    EXPECT_EQ(plain.menu(), nullptr);
}

TEST(TitleBar, ClickOnTheUserNameAsksForLoginOnce)
{
    FrameLessTitleWidget bar(QStringLiteral(R"({"showLogin": true})"), true);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy login(&bar, &FrameLessTitleWidget::sigLogin);
    bar.setUserName(QStringLiteral("张三"), true);
    QTest::mouseClick(bar.findChild<QLabel*>(QStringLiteral("label_user")), Qt::LeftButton);
    // One click on the name label gives exactly one login request.
    EXPECT_EQ(login.count(), 1);
}

TEST(TitleBar, UserNameStates)
{
    FrameLessTitleWidget bar(QStringLiteral(R"({"showLogin": true, "titleOtherTextSize": 10})"), true);
    auto* label = bar.findChild<QLabel*>(QStringLiteral("label_user"));
    auto* login = bar.findChild<QToolButton*>(QStringLiteral("toolButton_user"));

    bar.setUserName(QStringLiteral("张三"), true);
    EXPECT_EQ(label->text(), QStringLiteral("张三"));
    EXPECT_FALSE(login->isVisibleTo(&bar));
    // Logged in: the name is gold, with the size from titleOtherTextSize.
    EXPECT_EQ(label->styleSheet(), QStringLiteral("color:#FFDD27;font-size:10pt; font-family:\"Microsoft YaHei\";"));

    bar.setUserName(QStringLiteral("李四"), false);
    // Named but not logged in: the name is white, and the login button stays hidden.
    EXPECT_TRUE(label->styleSheet().startsWith(QStringLiteral("color:#FFFFFF;")));
    EXPECT_FALSE(login->isVisibleTo(&bar));

    bar.setUserName(QString(), false);
    // Only an empty name brings the login button back.
    EXPECT_TRUE(login->isVisibleTo(&bar));
}

// A main window's titleColor becomes the shared colour, and a bar that is not a main window paints
// with it at paint time unless it gives its own. So the dialog follows the second main window,
// while each main window keeps the colour it set.
TEST(TitleBar, MainWindowsSetTheSharedColourOthersPaintIn)
{
    FrameLessTitleWidget first(QStringLiteral(R"({"titleColor": "#112233"})"), true);
    FrameLessTitleWidget dialog(QString(), false);
    EXPECT_EQ(paintedColour(first), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(paintedColour(dialog), QColor(0x11, 0x22, 0x33));

    FrameLessTitleWidget second(QStringLiteral(R"({"titleColor": "#445566"})"), true);
    FrameLessTitleWidget ownColour(QStringLiteral(R"({"titleColor": "#778899"})"), false);
    EXPECT_EQ(paintedColour(dialog), QColor(0x44, 0x55, 0x66));
    EXPECT_EQ(paintedColour(first), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(paintedColour(second), QColor(0x44, 0x55, 0x66));
    EXPECT_EQ(paintedColour(ownColour), QColor(0x77, 0x88, 0x99));
    // A dialog's own colour never replaces the shared one.
    EXPECT_EQ(FrameLessTitleWidget::sharedTitleColor(), QColor(0x44, 0x55, 0x66)) << "a dialog's colour is its own";
}

TEST(TitleBar, SheetAndPicturesComeFromTheModulesResources)
{
    FrameLessTitleWidget bar(QString(), true);
    // The default sheet comes with the bar, from the module's resources.
    EXPECT_TRUE(bar.styleSheet().contains(QStringLiteral("#toolButton_close")));
    for (const char* picture : {"close", "close_hover", "max_window", "min_window_press", "me_hover", "setting"}) {
        const QImage image(QStringLiteral(":/title/default/%1.png").arg(QLatin1String(picture)));
        EXPECT_EQ(image.size(), QSize(32, 32)) << picture;
    }
}

}  // namespace
