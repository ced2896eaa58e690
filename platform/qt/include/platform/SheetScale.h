#pragma once

#include <QString>

namespace platform {

/// Style sheets are written for this logical DPI; a screen's ratio is its logical DPI over it.
constexpr double kSheetReferenceDpi = 96.0;

/// `sheet` with every whole "<digits>px" length multiplied by `ratio` and truncated toward
/// zero. Digits inside a name ("a16px.png") or after a decimal point ("1.5px") are not lengths.
/// A length whose scaled value would not fit a 64-bit integer stays as written, and a ratio
/// that is not a positive finite number leaves the sheet unchanged.
QString scaleSheetLengths(const QString& sheet, double ratio);

}  // namespace platform
