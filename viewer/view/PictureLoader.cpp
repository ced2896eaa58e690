#include "view/PictureLoader.h"

#include <QFileInfo>
#include <QImageReader>

namespace viewer {

const char* const kErrorPicturePath = ":/themes/brown/other/error.png";

namespace {

// Tried in this order after the content-detected format failed: a file named .jpg may hold
// PNG data, and the reader trusts the name first.
const char* const kRetryFormats[] = {"png", "jpg", "jpeg", "bmp"};

QSize uprightSize(const QSize& stored, QImageIOHandler::Transformations transform)
{
    return transform & QImageIOHandler::TransformationRotate90 ? stored.transposed() : stored;
}

enum class Attempt { Read, Refused, Failed };

// One reading attempt with `format` (empty: detect it). Refused means the header was read
// and the picture is over budget, so no other format is worth trying.
Attempt readWith(const QString& path, const QByteArray& format, const QSize& fitInto,
                 Picture* picture)
{
    QImageReader reader(path, format);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        return Attempt::Failed;
    }
    const QSize stored = reader.size();
    const QImageIOHandler::Transformations transform = reader.transformation();
    if (stored.isValid()) {
        picture->size = uprightSize(stored, transform);
        if (qint64(stored.width()) * stored.height() > kPixelBudget) {
            return Attempt::Refused;
        }
        if (fitInto.isValid()) {
            const QSize target = fittedSize(picture->size, fitInto);
            if (target != picture->size) {
                // The reader scales before it turns the picture upright.
                reader.setScaledSize(uprightSize(target, transform));
            }
        }
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        return Attempt::Failed;
    }
    if (!stored.isValid()) {
        picture->size = image.size();
        if (fitInto.isValid()) {
            image = image.scaled(fittedSize(image.size(), fitInto), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
        }
    }
    picture->image = image;
    picture->format = reader.format();
    return Attempt::Read;
}

}  // namespace

QSize fittedSize(const QSize& pictureSize, const QSize& box)
{
    if (!box.isValid() || box.isEmpty() || pictureSize.isEmpty()
        || (pictureSize.width() <= box.width() && pictureSize.height() <= box.height())) {
        return pictureSize;
    }
    return pictureSize.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

Picture loadPicture(const QString& path, const QSize& fitInto)
{
    Picture picture;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        picture.status = PictureStatus::Missing;
        return picture;
    }
    QList<QByteArray> formats{QByteArray()};
    for (const char* format : kRetryFormats) {
        formats << QByteArray(format);
    }
    for (const QByteArray& format : formats) {
        switch (readWith(path, format, fitInto, &picture)) {
        case Attempt::Read:
            picture.status = PictureStatus::Decoded;
            return picture;
        case Attempt::Refused:
            picture.status = PictureStatus::TooLarge;
            return picture;
        case Attempt::Failed:
            break;
        }
    }
    picture.size = QSize();
    picture.status = PictureStatus::Undecodable;
    return picture;
}

QImage errorPicture()
{
    return QImage(QString::fromLatin1(kErrorPicturePath));
}

}  // namespace viewer
