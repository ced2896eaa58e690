#include "picture/PictureWriter.h"

#include <QSaveFile>

namespace viewer {

bool writePng(const QImage& image, const QString& path)
{
    if (image.isNull() || path.isEmpty()) {
        return false;
    }
    // QSaveFile refuses an existing file the user may not write, though renaming over it
    // would succeed.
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
