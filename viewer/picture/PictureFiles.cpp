#include "picture/PictureFiles.h"

#include <QElapsedTimer>
#include <QMimeDatabase>
#include <QTimer>

namespace viewer {

namespace {

// Each slice checks at least kPathsSortedAtOnce paths and goes on while it has taken less
// than kSliceMs.
constexpr qint64 kSliceMs = 10;

bool isPicture(const QMimeDatabase& mimeTypes, const QString& path)
{
    return mimeTypes.mimeTypeForFile(path).name().startsWith(QLatin1String("image/"));
}

// Sorts one slice per turn of the event loop; a child of the owner, so it goes with it.
class SlicedSort : public QObject {
public:
    SlicedSort(const QStringList& paths, QObject* owner, const std::function<void(const QStringList&)>& then)
        : QObject(owner), paths_(paths), then_(then)
    {
    }

    // Sorts a slice; when all are sorted, hands them over and deletes itself.
    void sortSlice()
    {
        QElapsedTimer slice;
        slice.start();
        for (int checked = 0; next_ < paths_.size(); ++next_, ++checked) {
            if (checked >= kPathsSortedAtOnce && slice.elapsed() >= kSliceMs) {
                QTimer::singleShot(0, this, [this] { sortSlice(); });
                return;
            }
            if (isPicture(mimeTypes_, paths_[next_])) {
                pictures_ << paths_[next_];
            }
        }
        const std::function<void(const QStringList&)> then = then_;
        const QStringList pictures = pictures_;
        delete this;
        then(pictures);
    }

private:
    const QMimeDatabase mimeTypes_;
    const QStringList paths_;
    const std::function<void(const QStringList&)> then_;
    int next_ = 0;
    QStringList pictures_;
};

}  // namespace

QStringList pictureFiles(const QStringList& paths)
{
    const QMimeDatabase mimeTypes;
    QStringList pictures;
    for (const QString& path : paths) {
        if (isPicture(mimeTypes, path)) {
            pictures << path;
        }
    }
    return pictures;
}

void sortOutPictures(const QStringList& paths, QObject* owner, const std::function<void(const QStringList&)>& then)
{
    (new SlicedSort(paths, owner, then))->sortSlice();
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
