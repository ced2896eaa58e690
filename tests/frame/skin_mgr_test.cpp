// Style sheets scaled to the screen: which sizes change and how, whole files, skin ids.
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

#include "module_log.h"
#include "skin/skin_mgr.h"

namespace {

QString writeFile(const QByteArray& content)
{
    const QString path = QString::fromStdString(freshTestFolder("skin")) + "/sheet.css";
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

TEST(DealLine, ScalesWholePixelSizesOnly)
{
    struct Case {
        const char* line;
        double scale;
        const char* expected;
    };
    const Case cases[] = {
        {"border: 2px solid;", 1.25, "border: 2px solid;"},
        {"min-width: 32px;", 1.25, "min-width: 40px;"},
        {"min-width: 32px; max-width: 38px;", 1.25, "min-width: 40px; max-width: 47px;"},
        {"width: 12345px;", 1.25, "width: 15431px;"},
        {"margin: 92px 5px;", 1.5, "margin: 138px 7px;"},
        {"margin: -2px;", 1.5, "margin: -3px;"},
        {"border: 0px;", 2.0, "border: 0px;"},
        {"width: 1.5px;", 1.25, "width: 1.5px;"},
        {"image: url(:/a16px.png);", 1.25, "image: url(:/a16px.png);"},
        {"image: url(:/16px.png);", 1.25, "image: url(:/16px.png);"},
        {"font-size: 9pt;", 1.25, "font-size: 9pt;"},
        {"width: 99999999999999999999999px;", 1.25, "width: 99999999999999999999999px;"},
        {"", 1.25, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkinMgr::dealLine(QString::fromLatin1(c.line), c.scale), QString::fromLatin1(c.expected))
            << c.line << " at " << c.scale;
}

TEST(LoadQss, WholeFileUnchangedAtScaleOneAndLineByLineOtherwise)
{
    const QByteArray sheet = "/* 标题 */\r\n#a { min-width: 32px; }\n#b { image: url(x16px.png); }";
    const QString path = writeFile(sheet);
    EXPECT_EQ(SkinMgr::loadQss(path, 1.0).toUtf8(), sheet);
    EXPECT_EQ(SkinMgr::loadQss(path, 1.25),
              QStringLiteral("/* 标题 */\r\n#a { min-width: 40px; }\n#b { image: url(x16px.png); }"));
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
