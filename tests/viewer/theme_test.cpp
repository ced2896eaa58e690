// The theme: sheet table and loading.
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

#include "skin/SkinMgr.h"

namespace {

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
