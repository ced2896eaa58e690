#include "picture/PictureFiles.h"

#include <QMimeDatabase>

namespace viewer {

QStringList pictureFiles(const QStringList& paths)
{
    const QMimeDatabase mimeTypes;
    QStringList pictures;
    for (const QString& path : paths) {
        if (mimeTypes.mimeTypeForFile(path).name().startsWith(QLatin1String("image/"))) {
            pictures << path;
        }
    }
    return pictures;
}

QStringList localFiles(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            paths << url.toLocalFile();
        }
    }
    return paths;
}

}  // namespace viewer
