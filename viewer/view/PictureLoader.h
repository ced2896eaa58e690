#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace viewer {

/// Largest picture the viewer decodes, in pixels: 2^28, a 16384 x 16384 picture, which is
/// 1 GiB as 32-bit pixels (QImage's byte count stays well inside its int range).
constexpr qint64 kPixelBudget = qint64(1) << 28;

enum class PictureStatus {
    Decoded,
    Missing,      // no file at the path
    TooLarge,     // its header asks for more than kPixelBudget pixels; nothing was decoded
    Undecodable,  // no format could read it
};

/// What loadPicture found. Only a decoded picture may be shown as itself or saved back.
struct Picture {
    QImage image;       // upright; scaled down when a fit size was asked for; else null
    QSize size;         // the picture's own upright size, when its header could be read
    QByteArray format;  // the format that read it
    PictureStatus status = PictureStatus::Undecodable;

    bool decoded() const { return status == PictureStatus::Decoded; }
};

/// Reads the picture at `path` (a file or a ":/" resource), turned upright by its EXIF
/// orientation. The format is found from the content; a file whose name lies about it is
/// retried as "png", "jpg", "jpeg" and "bmp". With a valid `fitInto`, the picture is decoded
/// at the largest size that fits inside it (never enlarged), so thumbnails never hold the
/// full picture. Reentrant: no GUI objects, safe on a worker thread.
Picture loadPicture(const QString& path, const QSize& fitInto = QSize());

/// The size `pictureSize` takes when fitted inside `box` (aspect kept, never enlarged, at
/// least 1 x 1); `pictureSize` itself when `box` is not valid.
QSize fittedSize(const QSize& pictureSize, const QSize& box);

/// The picture shown in place of one that could not be decoded.
QImage errorPicture();

/// Resource path of that picture.
extern const char* const kErrorPicturePath;

}  // namespace viewer
