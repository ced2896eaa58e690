#pragma once

#include <QRgb>

/// The colours the viewer's code draws with, shared with the sheets in themes/.
namespace palette {

/// A context-menu row under the pointer.
constexpr const char* kRowHover = "#90C8F6";
/// The aerial view's rectangle around the visible part.
constexpr QRgb kViewRectangle = qRgb(0x43, 0x9E, 0xFF);
/// Laid over the parts of a thumbnail outside the visible part.
constexpr QRgb kOutsideShade = qRgba(20, 20, 20, 110);
/// The aerial view's panel, dark and see-through over the picture.
constexpr QRgb kAerialPanel = qRgba(20, 20, 20, 140);

}  // namespace palette
