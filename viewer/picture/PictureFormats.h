#pragma once

#include <QByteArray>
#include <QStringList>

namespace viewer {

/// Whether the viewer decodes pictures that a reader names `format` (as QImageReader::format()
/// gives it, lower case). An explicit list: the formats of Qt and its image-format plug-ins,
/// and the added AVIF, HEIF/HEIC, JPEG XL, PSD and camera RAW. Everything else a plug-in may
/// offer is refused, above all formats whose plug-in starts an outside program (PostScript).
bool isDecodedFormat(const QByteArray& format);

/// Formats whose file holds more than a viewer can write back (a camera's RAW, a layered PSD,
/// a photo's compact AVIF): saving PNG data over it would lose the original, so it is only
/// ever saved as a new file.
bool isKeptOriginal(const QByteArray& format);

/// The name filters of the folder walk: the classic picture types and the added formats.
/// GIF is left out on purpose.
QStringList walkedPatterns();

/// The JPEG decoder can leave out work for a smaller or clipped picture; other decoders decode
/// everything and scale or cut afterwards.
bool decodesReducedCheaply(const QByteArray& format);

}  // namespace viewer
