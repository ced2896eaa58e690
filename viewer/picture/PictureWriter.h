#pragma once

#include <QImage>
#include <QString>

namespace viewer {

/// Writes `image` as PNG data to `path`, whatever its extension says. The file is written
/// beside the target and renamed over it, so a crash leaves the old file or the new one;
/// only a folder that forbids that extra file, holding a writable target, is written in
/// place. A file the user may not write is refused, even where the folder would allow
/// replacing it. False when nothing was written; the old file is then as it was.
bool writePng(const QImage& image, const QString& path);

}  // namespace viewer
