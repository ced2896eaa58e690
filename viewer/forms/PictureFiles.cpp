/*
 * Filters candidate paths down to picture files by asking Qt's MIME database for each file's type
 * and keeping those under "image/". The URL overload first drops every URL that is not a local
 * file, then filters the remaining paths the same way. Both keep the input order.
 */
#include "forms/PictureFiles.h"

#include <QMimeDatabase>

namespace viewer {

bool isPictureFile(const QString& path)
{
    // The type can come from the name's suffix as well as from the content, so a file may be
    // judged without being readable.
    return QMimeDatabase().mimeTypeForFile(path).name().startsWith(QLatin1String("image/"));
}

QStringList picturesAmong(const QStringList& paths)
{
    QStringList pictures;
    for (const QString& path : paths) {
        if (isPictureFile(path)) {
            pictures << path;
        }
    }
    return pictures;
}

QStringList picturesAmong(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        // Remote URLs are dropped here and never reach the MIME check.
        if (url.isLocalFile()) {
            paths << url.toLocalFile();
        }
    }
    return picturesAmong(paths);
}

}  // namespace viewer
