// The theme: sheet table, loading and DPI scaling of lengths.
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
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

TEST(SkinMgr, ScaledSheetsNameTheDoubledPictures)
{
    const struct {
        const char* sheet;
        const char* expected;
    } cases[] = {
        {"image: url(:/themes/brown/center/save.png);",
         "image: url(\":/themes/brown/center/save@2x.png\");"},
        {"image: url( \":/themes/brown/setting/check.png\" );",
         "image: url(\":/themes/brown/setting/check@2x.png\");"},
        {"image: url(:/themes/brown/none.png);", "image: url(:/themes/brown/none.png);"},
        {"a { image: url(:/themes/brown/center/add.png); } b { width: 3px; }",
         "a { image: url(\":/themes/brown/center/add@2x.png\"); } b { width: 3px; }"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SkinMgr::doubleArt(c.sheet).toStdString(), std::string(c.expected)) << c.sheet;
    }
}

// The build draws every picture of the theme a second time at twice its size (the QR code
// with modules twice as large).
TEST(SkinMgr, EveryDrawnPictureHasATwinTwiceItsSize)
{
    int twins = 0;
    QDirIterator pictures(":/themes/brown", {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
    while (pictures.hasNext()) {
        const QString path = pictures.next();
        if (path.endsWith("@2x.png")) {
            continue;
        }
        QString twin = path;
        twin.replace(QRegularExpression("\\.png$"), "@2x.png");
        const QImage small(path);
        const QImage large(twin);
        EXPECT_EQ(large.size(), small.size() * 2) << path.toStdString();
        ++twins;
    }
    EXPECT_GT(twins, 40);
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
