#pragma once

#include <atomic>

#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include "picture/FileIdentity.h"

namespace viewer {

/// Largest picture the viewer decodes, in pixels: 2^28, a 16384 x 16384 picture, which is
/// 1 GiB as 32-bit pixels (QImage's byte count stays well inside its int range).
constexpr qint64 kPixelBudget = qint64(1) << 28;

enum class PictureStatus {
    Decoded,
    Missing,      // no file at the path
    TooLarge,     // its header asks for more than kPixelBudget pixels; nothing was decoded
    Undecodable,  // no format could read it, or its format is not one the viewer decodes
    Cancelled,    // the decode was called off part-way
};

/// What loadPicture found. Only a decoded picture may be shown as itself or saved back.
struct Picture {
    QImage image;       // upright; shows `region` of the picture, scaled to its own size; else null
    QSize size;         // the picture's own upright size, when its header could be read
    QRect region;       // the part of the upright picture `image` shows: all of it unless clipped
    QByteArray format;  // the format that read it
    QColorSpace colourSpace;  // the colours the file declares; invalid when it declares none
    QImage preview;     // the whole picture fitted inside previewBox, when one was asked for
    QSize previewBox;
    PictureStatus status = PictureStatus::Undecodable;
    FileIdentity identity;  // of the file as it was opened; the picture is true only while it stays

    bool decoded() const { return status == PictureStatus::Decoded; }
    /// The whole picture, pixel for pixel: what zoom, save and share work on.
    bool fullResolution() const
    {
        return decoded() && region == QRect(QPoint(0, 0), size) && image.size() == size;
    }
};

/// How the pixels come out.
enum class Colours {
    Display,   // converted to sRGB when the file declares other colours, as screens show them
    AsStored,  // as the file holds them, with its colour space attached (for saving)
};

/// What to decode of a picture.
struct PictureRequest {
    /// Valid: the whole picture at the largest size inside this box (never enlarged).
    QSize fitInto;
    /// Valid: only this part of the upright picture, at full resolution.
    QRect clip;
    /// Valid: a JPEG is decoded at the smallest of its cheap sizes (1/2, 1/4, 1/8) that still
    /// covers this box, and left at that size; other formats are decoded whole.
    QSize coverAtLeast;
    Colours colours = Colours::Display;
    /// Valid: a preview of the whole picture fitted inside this box is made as well.
    QSize previewInto;
    /// Set from another thread to call the decode off; it then ends with Cancelled.
    const std::atomic_bool* cancelled = nullptr;
};

/// Reads the picture at `path` (a file or a ":/" resource), turned upright by its EXIF
/// orientation. The format is found from the content; a file whose name lies about it is
/// retried as "png", "jpg", "jpeg" and "bmp". Only the formats the viewer decodes are read
/// (isDecodedFormat). Reentrant: no GUI objects, safe on a worker thread.
Picture loadPicture(const QString& path, const PictureRequest& request);

/// The whole picture; with a valid `fitInto`, decoded at the largest size that fits inside it
/// (never enlarged), so thumbnails never hold the full picture.
Picture loadPicture(const QString& path, const QSize& fitInto = QSize());

/// What the header of the picture at `path` tells without decoding it: status (Decoded when
/// it can be decoded as far as the header shows), upright size and format.
Picture readHeader(const QString& path);

/// The size `pictureSize` takes when fitted inside `box` (aspect kept, never enlarged, at
/// least 1 x 1); `pictureSize` itself when `box` is not valid.
QSize fittedSize(const QSize& pictureSize, const QSize& box);

/// `picture` fitted inside `box`, smoothly but without reading every pixel of a picture many
/// times larger than the box.
QImage shrunkInto(const QImage& picture, const QSize& box);

/// The picture shown in place of one that could not be decoded.
QImage errorPicture();

/// Resource path of that picture.
extern const char* const kErrorPicturePath;

}  // namespace viewer
