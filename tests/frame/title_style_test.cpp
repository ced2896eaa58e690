// Reading the title bar's JSON style: value types, defaults, comments, pointers.
#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include "title/title_menu.h"
#include "title/title_style.h"

namespace {

using vellum::TitleStyle;

// Any refusal fails the test and prints the JSON with the parser's error; the style is returned
// either way.
TitleStyle parsed(const char* json)
{
    TitleStyle style;
    std::string error;
    EXPECT_TRUE(vellum::parseTitleStyle(QString::fromUtf8(json), &style, &error)) << json << ": " << error;
    return style;
}

TEST(TitleStyle, FlagsAreBooleansOrPositiveIntegers)
{
    struct Case {
        const char* json;
        bool showMin;
    };
    // Only a JSON boolean or an integer counts as a flag: 1 and 7 turn it on, while 0 and
    // negatives leave it off. Strings, 1.0 and arrays count as not set.
    const Case cases[] = {
        {R"({"showMin": true})", true},   {R"({"showMin": false})", false},
        {R"({"showMin": 1})", true},      {R"({"showMin": 7})", true},
        {R"({"showMin": 0})", false},     {R"({"showMin": -1})", false},
        {R"({"showMin": "true"})", false}, {R"({"showMin": 1.0})", false},
        {R"({"showMin": [1]})", false},   {R"({})", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.json).showMin, c.showMin) << c.json;
    // Unlike the other flags, showTitleBar is on by default.
    EXPECT_TRUE(parsed("{}").showTitleBar);
    EXPECT_FALSE(parsed(R"({"showTitleBar": 0})").showTitleBar);
}

TEST(TitleStyle, NumbersMustBeIntegersAndStringsStrings)
{
    EXPECT_EQ(parsed(R"({"titleHeight": 50})").titleHeight, 50);
    // The 40 is the default height, not 40.5 rounded: "50", -5 and an out-of-range number also
    // give 40.
    EXPECT_EQ(parsed(R"({"titleHeight": 40.5})").titleHeight, 40);
    EXPECT_EQ(parsed(R"({"titleHeight": "50"})").titleHeight, 40);
    EXPECT_EQ(parsed(R"({"titleHeight": -5})").titleHeight, 40) << "a negative height is no height";
    EXPECT_EQ(parsed(R"({"titleHeight": 99999999999})").titleHeight, 40);
    // titleOtherTextSize is read on its own even when titleTextSize is also given.
    EXPECT_EQ(parsed(R"({"titleTextSize": 12, "titleOtherTextSize": 11})").titleOtherTextSize, 11);
    EXPECT_EQ(parsed(R"({"titleText": 5})").titleText, QString());
    EXPECT_EQ(parsed(R"({"titleText": "看图"})").titleText, QStringLiteral("看图"));
    EXPECT_EQ(parsed(R"({"titleColor": "#414145"})").titleColor, QStringLiteral("#414145"));
    // A titleColor that is not a colour is dropped to empty.
    EXPECT_EQ(parsed(R"({"titleColor": "no colour"})").titleColor, QString());
    EXPECT_EQ(parsed(R"({})").titleColor, QString());
}

TEST(TitleStyle, TheHostsDescriptionWithComments)
{
    // The parser accepts // comments inside the JSON, as in the host's own description.
    const TitleStyle style = parsed(R"({
        // as the viewer sends it
        "titleHeight": 50, "titleColor": "#414145", "titleText": "Pictavo",
        "logo": ":/themes/brown/logo.png", "textSize": 10, "showSetting": 1, "showMenu": 1,
        "showMax": true, "showMin": true,
        "menu": "help:帮助中心,VERSION:版本检测,wechat:微信公众号,about:关于我们"
    })");
    EXPECT_EQ(style.titleHeight, 50);
    EXPECT_TRUE(style.showSetting && style.showMenu && style.showMax && style.showMin);
    // Flags the description leaves out stay off.
    EXPECT_FALSE(style.showLogin || style.showHeader || style.customLogin);
    EXPECT_EQ(style.logo, QStringLiteral(":/themes/brown/logo.png"));
    EXPECT_TRUE(style.menu.startsWith(QStringLiteral("help:帮助中心")));
}

TEST(TitleStyle, ButtonsGivenAsPointerTextsOrNull)
{
    QObject object;
    // A button is passed as the %p text of an object's address. Entries that are not such text, or
    // not strings, become null but keep their place, so the positions still match.
    const std::string json = "{\"btns\": [\"" + QString::asprintf("%p", static_cast<void*>(&object)).toStdString() +
                             "\", \"not a pointer\", 12]}";
    const TitleStyle style = parsed(json.c_str());
    ASSERT_EQ(style.extraTitleObjects.size(), 3);
    EXPECT_EQ(style.extraTitleObjects[0], &object);
    EXPECT_EQ(style.extraTitleObjects[1], nullptr);
    EXPECT_EQ(style.extraTitleObjects[2], nullptr);
}

TEST(TitleStyle, BrokenOrNonObjectTextIsRefused)
{
    // Nesting 5000 levels deep must be refused with an error, like the broken text.
    const std::string deep = "{\"menu\": " + std::string(5000, '[') + std::string(5000, ']') + "}";
    for (const std::string& text : {std::string("{"), std::string("not json"), std::string("[1, 2]"),
                                    std::string("42"), std::string("\"text\""), deep}) {
        TitleStyle style;
        std::string error;
        EXPECT_FALSE(vellum::parseTitleStyle(QString::fromStdString(text), &style, &error)) << text.substr(0, 40);
        EXPECT_FALSE(error.empty()) << text.substr(0, 40);
    }
}

TEST(TitleMenu, SeparatorBeforeEveryFourthEntryCountingSkippedOnes)
{
    const QVector<vellum::MenuEntry> seven =
        vellum::parseMenuDescription(QStringLiteral("a:1,b:2,c:3,d:4,e:5,f:6,g:7"));
    ASSERT_EQ(seven.size(), 7);
    for (int i = 0; i < seven.size(); ++i) {
        EXPECT_TRUE(seven[i].valid);
        EXPECT_EQ(seven[i].separatorBefore, i == 3) << i;
    }

    const QVector<vellum::MenuEntry> skipped =
        vellum::parseMenuDescription(QStringLiteral("a:1,b:2:x,c,d: 4 "));
    ASSERT_EQ(skipped.size(), 4);
    EXPECT_TRUE(skipped[0].valid);
    EXPECT_FALSE(skipped[1].valid) << "two colons";
    EXPECT_FALSE(skipped[2].valid) << "no colon";
    EXPECT_TRUE(skipped[3].separatorBefore) << "skipped entries still count";
    EXPECT_EQ(skipped[3].key, QStringLiteral("d"));
    EXPECT_EQ(skipped[3].label, QStringLiteral("4"));
    EXPECT_TRUE(vellum::parseMenuDescription(QString()).isEmpty());
}

}  // namespace
