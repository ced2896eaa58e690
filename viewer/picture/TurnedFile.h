#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace viewer {

/// Whether a save writes pictures of `format` (as a reader names it) back in that format:
/// JPEG, PNG, WebP, TIFF and BMP. Other formats are saved as PNG into a new file only.
bool isWrittenFormat(const QByteArray& format);

/// The written format a file name's extension names ("photo.JPG" gives "jpeg"); empty when it
/// names none of them.
QByteArray writtenFormatOfName(const QString& path);

/// The picture file `original` (its bytes, in `format`) turned clockwise by `degrees` (a
/// multiple of 90) from how it is shown, in its own format with its metadata:
/// - JPEG: turned without encoding again (see turnedJpeg);
/// - PNG: the turned pixels, exactly, with the original's colour, text and other copyable
///   chunks;
/// - WebP: the turned pixels, written lossless, with the original's colour profile, EXIF and
///   XMP (an animation is not written);
/// - TIFF: every byte kept, the turn written into its orientation tag;
/// - BMP: the turned pixels.
/// EXIF orientation that the turned pixels already carry is set to 1. Empty when the format is
/// not written or the bytes cannot be read as it.
QByteArray turnedFile(const QByteArray& original, const QByteArray& format, int degrees);

/// `upright` turned clockwise by `degrees` and encoded as `format` (a written format; JPEG at a
/// high quality, WebP lossless), for a picture whose file cannot be turned as it is. Empty on
/// failure.
QByteArray encodedPicture(const QImage& upright, const QByteArray& format, int degrees);

/// The picture in `bytes`, upright by its orientation, in the colours the file holds (its
/// colour space attached); null when it cannot be read.
QImage decodedUpright(const QByteArray& bytes);

/// `picture` turned clockwise by a multiple of 90 degrees, pixel for pixel, colours kept.
QImage turnedPicture(const QImage& picture, int degrees);

}  // namespace viewer
