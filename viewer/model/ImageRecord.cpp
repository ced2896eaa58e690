/*
 * Makes a picture record, swapping an empty or missing path for a built-in placeholder and its
 * name; the id stays -1 until the manager sets it.
 */
#include "model/ImageRecord.h"

#include <QFileInfo>

namespace img {

const char* const kMissingPicturePath = ":/themes/brown/list/default_image.png";
const char* const kMissingPictureName = "文件不存在";

ImageRecord::ImageRecord(const QString& path)
{
    const QFileInfo file(path);
    if (!path.isEmpty() && file.exists()) {
        path_ = path;
        name_ = file.fileName();
    } else {
        path_ = QString::fromUtf8(kMissingPicturePath);
        name_ = QString::fromUtf8(kMissingPictureName);
    }
}

}  // namespace img
