// The theme: sheet table, loading and DPI scaling of lengths.
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

#include "skin/SkinMgr.h"

namespace {

TEST(SkinMgr, ScalesWholeLengthsOnly)
{
    const struct {
        double ratio;
        const char* sheet;
        const char* expected;
    } cases[] = {
        {1.5, "width: 92px;", "width: 138px;"},
        {1.5, "margin: 5px;", "margin: 7px;"},
        {1.25, "height: 12345px;", "height: 15431px;"},
        {1.5, "border: 1.5px solid;", "border: 1.5px solid;"},
        {1.5, "image: url(:/a16px.png);", "image: url(:/a16px.png);"},
        {1.5, "image: url(:/16px.png);", "image: url(:/16px.png);"},
        {2.0, "margin: -3px 4px;", "margin: -6px 8px;"},
        {1.5, "a { width: 10px; }\nb { height: 20px; }\n", "a { width: 15px; }\nb { height: 30px; }\n"},
        {1.5, "font-size: 9pt;", "font-size: 9pt;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SkinMgr::scaleLengths(c.sheet, c.ratio), QString(c.expected)) << c.sheet;
    }
}

TEST(SkinMgr, EverySheetOfTheTableLoads)
{
    for (int index = 0; index < SkinMgr::kStyleCount; ++index) {
        EXPECT_FALSE(SkinMgr::loadStyle(SkinMgr::stylePath(index)).isEmpty()) << index;
    }
    EXPECT_EQ(SkinMgr::stylePath(SkinMgr::kSetting), ":/themes/setting.css");
    EXPECT_TRUE(SkinMgr::stylePath(SkinMgr::kStyleCount).isEmpty());
    EXPECT_TRUE(SkinMgr::loadStyle(":/themes/none.css").isEmpty());
}

TEST(SkinMgr, AtNinetySixDpiTheSheetIsAppliedUnchanged)
{
    ASSERT_EQ(SkinMgr::instance()->ratio(), 1.0) << "the tests run with QT_FONT_DPI=96";
    QFile file(":/themes/menubar.css");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QWidget widget;
    SkinMgr::applyStyle(SkinMgr::kMenuBar, &widget);
    EXPECT_EQ(widget.styleSheet(), QString::fromUtf8(file.readAll()));

    SkinMgr::applyStyle(-1, &widget);
    EXPECT_TRUE(widget.styleSheet().isEmpty());
}

}  // namespace
