#pragma once

#include <optional>

#include <QByteArray>

namespace viewer {

/// The JPEG file `jpeg` turned clockwise by `degrees` (a multiple of 90) from how it is shown,
/// its EXIF orientation applied, without decoding and encoding it again. Every marker is kept
/// (EXIF, XMP, colour profile, comments). Where the blocks of its pixels allow an exact
/// lossless turn, the pixels are turned and the EXIF orientation becomes 1; where they do not
/// (a side that is not a whole number of blocks), the pixels stay as they are and the turn is
/// written into the EXIF orientation, so no edge is trimmed. None when `jpeg` is not a JPEG
/// file that can be read this way.
std::optional<QByteArray> turnedJpeg(const QByteArray& jpeg, int degrees);

/// The EXIF orientation of the JPEG file `jpeg`; 1 when it has none.
int jpegOrientation(const QByteArray& jpeg);

/// `jpeg` with its EXIF orientation set to `orientation`, an EXIF block added when it has none
/// and the orientation is not 1; none when that cannot be done.
std::optional<QByteArray> withJpegOrientation(const QByteArray& jpeg, int orientation);

}  // namespace viewer
