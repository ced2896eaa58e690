// Style sheets scaled to the screen: which lengths change, how they round, and what stays.
#include "platform/SheetScale.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Only standalone whole-number px lengths are scaled; 1.5px, pt sizes, "16pxs" and px inside url()
// file names stay as written, as do line endings and non-ASCII text.
TEST(SheetScale, ScalesWholePixelLengthsOnly)
{
    // Each fractional product here loses its fraction: 2×1.25=2.5 gives 2, 5×1.5=7.5 gives 7,
    // 38×1.25=47.5 gives 47, 12345×1.25=15431.25 gives 15431 and 1×0.5 gives 0; negative lengths
    // scale too.
    const struct {
        double ratio;
        const char* sheet;
        const char* expected;
    } cases[] = {
        {1.5, "width: 92px;", "width: 138px;"},
        {1.25, "border: 2px solid;", "border: 2px solid;"},
        {1.25, "min-width: 32px; max-width: 38px;", "min-width: 40px; max-width: 47px;"},
        {1.25, "height: 12345px;", "height: 15431px;"},
        {1.5, "margin: 92px 5px;", "margin: 138px 7px;"},
        {2.0, "margin: -3px 4px;", "margin: -6px 8px;"},
        {1.5, "margin: -2px;", "margin: -3px;"},
        {2.0, "border: 0px;", "border: 0px;"},
        {0.5, "width: 1px;", "width: 0px;"},
        {1.5, "border: 1.5px solid;", "border: 1.5px solid;"},
        {1.5, "image: url(:/a16px.png);", "image: url(:/a16px.png);"},
        {1.5, "image: url(:/16px.png);", "image: url(:/16px.png);"},
        {1.5, "width: 16pxs;", "width: 16pxs;"},
        {1.5, "font-size: 9pt;", "font-size: 9pt;"},
        {1.5, "a { width: 10px; }\r\nb { height: 20px; }\n", "a { width: 15px; }\r\nb { height: 30px; }\n"},
        {1.5, "/* 标题 */ #a { width: 10px; }", "/* 标题 */ #a { width: 15px; }"},
        {1.5, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::scaleSheetLengths(QString::fromUtf8(c.sheet), c.ratio), QString::fromUtf8(c.expected))
            << c.sheet << " at " << c.ratio;
}

// A length that does not fit a signed 64-bit integer, or whose scaled value would not, is kept as
// written, while the small 10px in the same rule still doubles to 20px.
TEST(SheetScale, LengthsBeyondSixtyFourBitsStayAsWritten)
{
    // 2^63 - 1 fits only unscaled; the larger ones do not fit at all.
    const QString sheet = QStringLiteral(
        "a { width: 99999999999999999999999px; height: 9223372036854775807px; margin: "
        "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
        "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
        "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
        "999999999999999999999999px 10px; }");
    QString expected = sheet;
    expected.replace(QStringLiteral(" 10px"), QStringLiteral(" 20px"));
    EXPECT_EQ(platform::scaleSheetLengths(sheet, 2.0), expected);
    // 4611686018427387904 × 1.5 = 6917529027641081856 still fits below 2^63, so this length is
    // scaled.
    EXPECT_EQ(platform::scaleSheetLengths(QStringLiteral("w: 4611686018427387904px;"), 1.5),
              QStringLiteral("w: 6917529027641081856px;"));
}

TEST(SheetScale, ARatioThatIsNoScaleLeavesTheSheetAlone)
{
    const QString sheet = QStringLiteral("a { width: 10px; }");
    // A ratio of 1, zero, a negative value, NaN or infinity returns the sheet unchanged.
    for (double ratio : {1.0, 0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()})
        EXPECT_EQ(platform::scaleSheetLengths(sheet, ratio), sheet) << ratio;
}

}  // namespace
