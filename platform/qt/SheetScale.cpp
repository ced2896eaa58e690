#include "platform/SheetScale.h"

#include <QRegularExpression>

#include <cmath>

namespace platform {

namespace {

// A whole number directly followed by "px", with no letter, digit, '_' or '.' on either side.
const QRegularExpression& pixelLength()
{
    // Never destroyed: nothing of it runs at process exit.
    static const QRegularExpression* expression = new QRegularExpression(
        QStringLiteral("(?<![0-9A-Za-z_.])([0-9]+)px(?![0-9A-Za-z_.])"));
    return *expression;
}

// The scaled length as text, or the length as written when the result does not fit.
QString scaledLength(const QString& digits, double ratio)
{
    const double scaled = std::trunc(digits.toDouble() * ratio);
    // 2^63 is exactly representable; every double below it converts without overflow.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(scaled) || scaled >= kLimit)
        return digits;
    return QString::number(static_cast<qlonglong>(scaled));
}

}  // namespace

QString scaleSheetLengths(const QString& sheet, double ratio)
{
    if (!std::isfinite(ratio) || ratio <= 0.0 || ratio == 1.0)
        return sheet;
    QString scaled;
    scaled.reserve(sheet.size());
    int copiedUpTo = 0;
    QRegularExpressionMatchIterator matches = pixelLength().globalMatch(sheet);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        scaled += sheet.midRef(copiedUpTo, match.capturedStart(1) - copiedUpTo);
        scaled += scaledLength(match.captured(1), ratio);
        copiedUpTo = match.capturedEnd(1);
    }
    scaled += sheet.midRef(copiedUpTo);
    return scaled;
}

}  // namespace platform
