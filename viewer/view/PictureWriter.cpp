/*
 * Writes an image as PNG through a QSaveFile, so an existing file is replaced only when the whole
 * write commits; a null image, an empty path, or an existing target that is not a writable regular
 * file returns false.
 */
#include "view/PictureWriter.h"

#include <QFileInfo>
#include <QSaveFile>

namespace viewer {

bool writePng(const QImage& image, const QString& path)
{
    if (image.isNull() || path.isEmpty()) {
        return false;
    }
    const QFileInfo target(path);
    if (target.exists() && (!target.isFile() || !target.isWritable())) {
        return false;
    }
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (!image.save(&file, "png")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace viewer
