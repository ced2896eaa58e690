// The theme: sheet table, loading, and the pictures of scaled sheets.
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

#include "skin/SkinMgr.h"

namespace {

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
        // Twins are skipped so each base picture is counted once.
        if (path.endsWith("@2x.png")) {
            continue;
        }
        QString twin = path;
        twin.replace(QRegularExpression("\\.png$"), "@2x.png");
        const QImage small(path);
        const QImage large(twin);
        // A missing twin loads as a null QImage of size 0 x 0 and fails here.
        EXPECT_EQ(large.size(), small.size() * 2) << path.toStdString();
        ++twins;
    }
    // The floor keeps an empty or mistyped resource folder from passing with no pictures checked.
    EXPECT_GT(twins, 40);
}

TEST(SkinMgr, EverySheetOfTheTableLoads)
{
    // Every index from 0 to kStyleCount - 1 must name a sheet that loads with content.
    for (int index = 0; index < SkinMgr::kStyleCount; ++index) {
        EXPECT_FALSE(SkinMgr::loadStyle(SkinMgr::stylePath(index)).isEmpty()) << index;
    }
    EXPECT_EQ(SkinMgr::stylePath(SkinMgr::kSetting), ":/themes/setting.css");
    // One past the last index gives an empty path, and a resource that does not exist loads as
    // empty.
    EXPECT_TRUE(SkinMgr::stylePath(SkinMgr::kStyleCount).isEmpty());
    EXPECT_TRUE(SkinMgr::loadStyle(":/themes/none.css").isEmpty());
}

TEST(SkinMgr, AtNinetySixDpiTheSheetIsAppliedUnchanged)
{
    // With a ratio of 1.0 no scaling applies, so the sheet must equal the file's bytes.
    ASSERT_EQ(SkinMgr::instance()->ratio(), 1.0) << "the tests run with QT_FONT_DPI=96";
    QFile file(":/themes/menubar.css");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QWidget widget;
    SkinMgr::applyStyle(SkinMgr::kMenuBar, &widget);
    EXPECT_EQ(widget.styleSheet(), QString::fromUtf8(file.readAll()));

    // An index of -1 clears the widget's style sheet.
    SkinMgr::applyStyle(-1, &widget);
    EXPECT_TRUE(widget.styleSheet().isEmpty());
}

}  // namespace
