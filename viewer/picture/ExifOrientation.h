#pragma once

#include <QByteArray>

namespace viewer {

/// Orientation values as EXIF and TIFF number them: 1 shows the stored pixels as they are,
/// 2-8 mirror and turn them on the way to the screen.
constexpr int kUpright = 1;

/// The orientation that shows what `orientation` shows, turned clockwise by `degrees` more
/// (a multiple of 90).
int turnedOrientation(int orientation, int degrees);

/// Whether `orientation` mirrors the stored pixels (2, 4, 5, 7).
bool isMirrored(int orientation);
/// The clockwise quarter turn, after any mirroring, that `orientation` applies: 0-270.
int turnOf(int orientation);

/// The orientation tag of a TIFF structure (a TIFF file, or an EXIF block without its
/// "Exif\0\0" prefix): 1 when it has none, 0 when the structure cannot be read.
int tiffOrientation(const QByteArray& tiff);

/// Sets the orientation tag of the first directory of the TIFF structure `tiff`. A missing tag
/// is added by writing the directory again at the end with the tag in it: every other byte
/// stays where it was, so offsets into the structure stay right. False when it cannot be read.
bool setTiffOrientation(QByteArray* tiff, int orientation);

/// A TIFF structure holding nothing but the orientation tag, for an EXIF block of its own.
QByteArray tiffWithOrientation(int orientation);

}  // namespace viewer
