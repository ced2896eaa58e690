#pragma once

#include <QString>

namespace viewer {

/// A tool tip that shows `text` exactly as written. Qt reads a tool tip that looks like
/// markup as rich text, so a file named "<b>x</b>.png" would show in bold and one with an
/// <img> tag would load a picture from disk; escaped and wrapped, it is only ever text.
QString plainToolTip(const QString& text);

}  // namespace viewer
