// Style sheets read from files and scaled to the screen, skin ids.
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

#include "module_log.h"
#include "skin/skin_mgr.h"

namespace {

// Each call writes into a fresh folder of its own, so no two tests share a sheet file.
QString writeFile(const QByteArray& content)
{
    const QString path = QString::fromStdString(freshTestFolder("skin")) + "/sheet.css";
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

TEST(LoadQss, WholeFileUnchangedAtScaleOneAndScaledOtherwise)
{
    // The sheet mixes a CRLF line end, a non-ASCII comment and a px value inside url(), so the
    // test shows which parts scaling leaves alone.
    const QByteArray sheet = "/* 标题 */\r\n#a { min-width: 32px; }\n#b { image: url(x16px.png); }";
    const QString path = writeFile(sheet);
    EXPECT_EQ(SkinMgr::loadQss(path, 1.0).toUtf8(), sheet);
    // Only min-width changes: 32px × 1.25 = 40px, while the 16px inside the image name stays as
    // written.
    EXPECT_EQ(SkinMgr::loadQss(path, 1.25),
              QStringLiteral("/* 标题 */\r\n#a { min-width: 40px; }\n#b { image: url(x16px.png); }"));
    // A missing file and an empty path both give an empty string.
    EXPECT_EQ(SkinMgr::loadQss(QStringLiteral("/no/such/sheet.css"), 1.25), QString());
    EXPECT_EQ(SkinMgr::loadQss(QString(), 1.0), QString());
}

TEST(SetSkin, TheUpdateDialogSheetReachesTheWidget)
{
    QWidget widget;
    SkinMgr::inst()->setSkin(SkinMgr::SkinUpdateDialog, &widget);
    EXPECT_TRUE(widget.styleSheet().contains(QStringLiteral("#pb_update")));
    EXPECT_TRUE(widget.styleSheet().contains(QStringLiteral("#widget_topback")));
    EXPECT_EQ(SkinMgr::inst(), SkinMgr::inst());
}

}  // namespace
