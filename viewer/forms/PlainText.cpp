#include "forms/PlainText.h"

namespace viewer {

QString plainToolTip(const QString& text)
{
    if (text.isEmpty()) {
        return text;  // no tip at all rather than an empty box
    }
    // white-space:pre keeps blanks and stops the tip from wrapping a long name at a hyphen.
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

}  // namespace viewer
