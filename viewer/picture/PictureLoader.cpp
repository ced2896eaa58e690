#include "picture/PictureLoader.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>

#include "picture/PictureFormats.h"

namespace viewer {

const char* const kErrorPicturePath = ":/themes/brown/other/error.png";

namespace {

// Tried in this order after the content-detected format failed: a file named .jpg may hold
// PNG data, and the reader trusts the name first.
const char* const kRetryFormats[] = {"png", "jpg", "jpeg", "bmp"};

// The JPEG decoder's cheap reductions: 1/2, 1/4 and 1/8 of each side.
constexpr int kLargestReduction = 8;

// A file that stops delivering bytes once its decode is called off, so the decoder gives up
// at its next read instead of finishing a picture nobody wants.
class CancellableFile : public QFile {
public:
    CancellableFile(const QString& path, const std::atomic_bool* cancelled)
        : QFile(path), cancelled_(cancelled)
    {
    }

    bool isCancelled() const { return cancelled_ && cancelled_->load(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        return isCancelled() ? -1 : QFile::readData(data, maxSize);
    }

private:
    const std::atomic_bool* cancelled_;
};

QSize uprightSize(const QSize& stored, QImageIOHandler::Transformations transform)
{
    return transform & QImageIOHandler::TransformationRotate90 ? stored.transposed() : stored;
}

// Maps stored picture coordinates to upright ones, as the reader turns the picture: mirrored
// and flipped first, then turned a quarter clockwise.
QTransform storedToUpright(const QSize& stored, QImageIOHandler::Transformations transform)
{
    QTransform map;
    if (transform & QImageIOHandler::TransformationRotate90) {
        map = QTransform(0, 1, -1, 0, stored.height(), 0);
    }
    if (transform & QImageIOHandler::TransformationFlip) {
        map = QTransform(1, 0, 0, -1, 0, stored.height()) * map;
    }
    if (transform & QImageIOHandler::TransformationMirror) {
        map = QTransform(-1, 0, 0, 1, stored.width(), 0) * map;
    }
    return map;
}

QRect storedRect(const QRect& upright, const QSize& stored, QImageIOHandler::Transformations transform)
{
    const QRectF mapped = storedToUpright(stored, transform).inverted().mapRect(QRectF(upright));
    return mapped.toAlignedRect() & QRect(QPoint(0, 0), stored);
}

// The smallest cheap JPEG size of `stored` that still covers `box` on both sides.
QSize reducedCover(const QSize& stored, const QSize& box)
{
    int reduction = 1;
    while (reduction < kLargestReduction && stored.width() / (reduction * 2) >= box.width()
           && stored.height() / (reduction * 2) >= box.height()) {
        reduction *= 2;
    }
    return QSize(stored.width() / reduction, stored.height() / reduction);
}

// Images in these formats take a colour transform as they are.
bool colourConvertible(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
           || format == QImage::Format_ARGB32_Premultiplied;
}

void toDisplayColours(QImage* image)
{
    const QColorSpace declared = image->colorSpace();
    if (!declared.isValid() || declared == QColorSpace(QColorSpace::SRgb)) {
        return;
    }
    if (!colourConvertible(image->format())) {
        *image = image->convertToFormat(image->hasAlphaChannel() ? QImage::Format_ARGB32
                                                                 : QImage::Format_RGB32);
    }
    image->convertToColorSpace(QColorSpace::SRgb);
}

enum class Attempt { Read, Refused, TooLarge, Failed, Cancelled };

// What an opened reader tells before decoding.
struct Header {
    QSize stored;
    QImageIOHandler::Transformations transform = QImageIOHandler::TransformationNone;
};

// Checks what `reader` would decode: a format the viewer decodes, within the pixel budget.
Attempt inspect(QImageReader& reader, Header* header, Picture* picture)
{
    if (!reader.canRead()) {
        return Attempt::Failed;
    }
    // Some plug-ins start outside programs to decode (PostScript through Ghostscript): only
    // listed formats are ever handed a picture to read.
    picture->format = reader.format();
    if (!isDecodedFormat(picture->format)) {
        return Attempt::Refused;
    }
    header->stored = reader.size();
    header->transform = reader.transformation();
    if (header->stored.isValid()) {
        picture->size = uprightSize(header->stored, header->transform);
        if (qint64(header->stored.width()) * header->stored.height() > kPixelBudget) {
            return Attempt::TooLarge;
        }
    }
    return Attempt::Read;
}

// Tells the reader what to leave out; records which part of the picture will come out.
void reduce(QImageReader& reader, const Header& header, const PictureRequest& request,
            Picture* picture)
{
    picture->region = QRect(QPoint(0, 0), picture->size);
    if (!header.stored.isValid()) {
        return;
    }
    if (request.clip.isValid()) {
        picture->region = request.clip & picture->region;
        reader.setClipRect(storedRect(picture->region, header.stored, header.transform));
    } else if (request.fitInto.isValid()) {
        const QSize target = fittedSize(picture->size, request.fitInto);
        if (target != picture->size) {
            // The reader scales before it turns the picture upright.
            reader.setScaledSize(uprightSize(target, header.transform));
        }
    } else if (request.coverAtLeast.isValid() && decodesReducedCheaply(picture->format)) {
        const QSize box = uprightSize(request.coverAtLeast, header.transform);
        const QSize reduced = reducedCover(header.stored, box);
        if (reduced != header.stored) {
            reader.setScaledSize(reduced);
        }
    }
}

// One reading attempt with `format` (empty: detect it).
Attempt readWith(const QString& path, const QByteArray& format, const PictureRequest& request,
                 Picture* picture)
{
    CancellableFile file(path, request.cancelled);
    if (!file.open(QIODevice::ReadOnly)) {
        return Attempt::Failed;
    }
    picture->identity = FileIdentity::ofDescriptor(file.handle());
    QImageReader reader(&file, format);
    reader.setAutoTransform(true);
    Header header;
    const Attempt inspected = inspect(reader, &header, picture);
    if (inspected != Attempt::Read) {
        return inspected;
    }
    reduce(reader, header, request, picture);
    QImage image;
    const bool read = reader.read(&image) && !image.isNull();
    // The JPEG decoder pads a file that stops short and reports success: a decode called off
    // part-way must not pass for a whole picture.
    if (file.isCancelled()) {
        return Attempt::Cancelled;
    }
    if (!read) {
        return Attempt::Failed;
    }
    if (!header.stored.isValid()) {
        picture->size = image.size();
        picture->region = QRect(QPoint(0, 0), image.size());
        if (request.clip.isValid()) {
            picture->region = request.clip & picture->region;
            image = image.copy(picture->region);
        } else if (request.fitInto.isValid()) {
            image = image.scaled(fittedSize(image.size(), request.fitInto), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
        }
    }
    picture->colourSpace = image.colorSpace();
    if (request.colours == Colours::Display) {
        toDisplayColours(&image);
    }
    if (request.previewInto.isValid() && picture->region == QRect(QPoint(0, 0), picture->size)) {
        picture->preview = shrunkInto(image, request.previewInto);
        picture->previewBox = request.previewInto;
    }
    picture->image = image;
    return Attempt::Read;
}

// An undecodable picture, still tied to the file it was read from: a file that was only
// half there may read once it is complete.
Picture refused(const FileIdentity& identity)
{
    Picture picture;
    picture.identity = identity;
    return picture;
}

QList<QByteArray> formatsToTry()
{
    QList<QByteArray> formats{QByteArray()};
    for (const char* format : kRetryFormats) {
        formats << QByteArray(format);
    }
    return formats;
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

QImage shrunkInto(const QImage& picture, const QSize& box)
{
    // Smooth scaling reads every source pixel, so a picture many times larger is first thinned
    // out cheaply to a few times the box.
    constexpr int kCheapFactor = 4;
    const QSize target = fittedSize(picture.size(), box);
    if (target == picture.size()) {
        return picture;
    }
    QImage source = picture;
    if (picture.width() > 2 * kCheapFactor * target.width()) {
        source = picture.scaled(target * kCheapFactor, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    return source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

Picture loadPicture(const QString& path, const PictureRequest& request)
{
    Picture picture;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        picture.status = PictureStatus::Missing;
        return picture;
    }
    picture.identity = FileIdentity::ofPath(path);
    for (const QByteArray& format : formatsToTry()) {
        switch (readWith(path, format, request, &picture)) {
        case Attempt::Read:
            picture.status = PictureStatus::Decoded;
            return picture;
        case Attempt::TooLarge:
            picture.status = PictureStatus::TooLarge;
            return picture;
        case Attempt::Cancelled:
            picture.image = QImage();
            picture.status = PictureStatus::Cancelled;
            return picture;
        case Attempt::Refused:
            return refused(picture.identity);
        case Attempt::Failed:
            break;
        }
    }
    return refused(picture.identity);
}

Picture loadPicture(const QString& path, const QSize& fitInto)
{
    PictureRequest request;
    request.fitInto = fitInto;
    return loadPicture(path, request);
}

Picture readHeader(const QString& path)
{
    Picture picture;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        picture.status = PictureStatus::Missing;
        return picture;
    }
    picture.identity = FileIdentity::ofPath(path);
    for (const QByteArray& format : formatsToTry()) {
        QImageReader reader(path, format);
        reader.setAutoTransform(true);
        Header header;
        switch (inspect(reader, &header, &picture)) {
        case Attempt::Read:
            picture.status = PictureStatus::Decoded;
            return picture;
        case Attempt::TooLarge:
            picture.status = PictureStatus::TooLarge;
            return picture;
        case Attempt::Refused:
            return refused(picture.identity);
        case Attempt::Failed:
        case Attempt::Cancelled:
            break;
        }
    }
    return refused(picture.identity);
}

QImage errorPicture()
{
    return QImage(QString::fromLatin1(kErrorPicturePath));
}

}  // namespace viewer
