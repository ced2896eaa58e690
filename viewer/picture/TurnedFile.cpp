/*
 * Produces a turned copy of a picture file's bytes in that file's own format, keeping the metadata
 * a turn leaves true. turnedFile picks the path by format name. JPEG goes to turnedJpeg. TIFF
 * first tries rewriting only its orientation tag. PNG, WebP and BMP are decoded upright by
 * decodedUpright, turned by turnedPicture and encoded again by encoded. For PNG and WebP the fresh
 * encoder output is split into chunks and rebuilt around the original's metadata chunks, with EXIF
 * orientation reset by uprightExif. Each step returns an empty array or a null image on failure,
 * and turnedFile passes that on as empty.
 */
#include "picture/TurnedFile.h"

#include <algorithm>
#include <array>

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QSet>
#include <QTransform>

#include "picture/ExifOrientation.h"
#include "picture/JpegTurn.h"

namespace viewer {

namespace {

// Used only inside encoded, so it governs encodedPicture's JPEG output; turnedFile's JPEG path
// goes through turnedJpeg and never re-encodes.
constexpr int kJpegQuality = 95;
constexpr int kLosslessWebpQuality = 100;  // the WebP writer's switch to lossless
// The explicit length of 6 is needed because the marker holds NUL bytes, at which the plain const
// char* constructor would stop; uprightExif strips it to edit the TIFF structure behind it and
// puts it back.
const QByteArray kExifPrefix("Exif\0\0", 6);

// ---- PNG: the turned pixels in fresh chunks, the original's metadata chunks around them

const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

// A chunk without its length and CRC; appendChunk recomputes both when writing.
struct Chunk {
    QByteArray type;
    QByteArray data;
};

// The caller must make sure four bytes exist at `at`; e.g. 00 00 00 0D gives 13.
quint32 bigEndian32(const QByteArray& bytes, int at)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + at;
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

void appendBigEndian32(QByteArray* bytes, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes->append(char((value >> shift) & 0xff));
    }
}

// The CRC each PNG chunk ends with, taken over type and data but not the length. The table is
// built once on the first call, after which each byte costs one lookup.
quint32 crc32(const QByteArray& bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) {
                c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (const char byte : bytes) {
        c = table[(c ^ uchar(byte)) & 0xff] ^ (c >> 8);
    }
    return c ^ 0xffffffffu;
}

// The chunks of a PNG file; empty when it is not one.
QList<Chunk> pngChunks(const QByteArray& png)
{
    QList<Chunk> chunks;
    if (!png.startsWith(kPngSignature)) {
        return chunks;
    }
    int at = kPngSignature.size();
    // Each chunk takes 12 bytes beside its data (length, type and CRC), so the loop stops when
    // fewer than that remain.
    while (at + 12 <= png.size()) {
        const quint32 length = bigEndian32(png, at);
        // A length running past the buffer rejects the whole file; e.g. with 100 bytes left from
        // `at`, at most 88 data bytes fit.
        if (length > quint32(png.size() - at - 12)) {
            return {};
        }
        // Stored CRCs are not checked here; they are dropped and recomputed on write.
        chunks.append({png.mid(at + 4, 4), png.mid(at + 8, int(length))});
        at += 12 + int(length);
        // Bytes after IEND are ignored, and a file that runs out without reaching IEND yields no
        // chunks at all.
        if (chunks.last().type == "IEND") {
            return chunks;
        }
    }
    return {};
}

void appendChunk(QByteArray* png, const Chunk& chunk)
{
    appendBigEndian32(png, quint32(chunk.data.size()));
    const QByteArray typed = chunk.type + chunk.data;
    png->append(typed);
    appendBigEndian32(png, crc32(typed));
}

// A lowercase first letter (bit 5 set) marks a chunk a decoder may skip, so critical chunks such
// as IHDR, PLTE, IDAT and IEND are never taken from the original.
bool isAncillary(const QByteArray& type)
{
    return type.size() == 4 && (type[0] & 0x20);
}

// What a turn leaves true: colours, resolution, words and time. Palette-bound chunks and the
// transparency come with the fresh pixels.
const QSet<QByteArray>& metadataTypes()
{
    static const QSet<QByteArray> types{"iCCP", "sRGB", "gAMA", "cHRM", "pHYs", "tEXt",
                                        "zTXt", "iTXt", "eXIf", "tIME"};
    return types;
}

bool keptFromOriginal(const QByteArray& type)
{
    static const QSet<QByteArray> pixelBound{"tRNS", "bKGD", "hIST", "sBIT", "acTL", "fcTL", "fdAT"};
    // These chunks describe the old pixel data, the palette or animation frames, so they may only
    // come from the fresh encoding.
    if (!isAncillary(type) || pixelBound.contains(type)) {
        return false;
    }
    // Unknown chunks marked safe to copy survive a change of the pixels, by their own word.
    return metadataTypes().contains(type) || (type[3] & 0x20);
}

// An EXIF orientation that the turned pixels now carry becomes 1.
QByteArray uprightExif(const QByteArray& exif)
{
    // Works with or without the prefix. When tiffOrientation gives kUpright or less, or
    // setTiffOrientation fails, the input comes back unchanged, so a failed edit never loses the
    // EXIF.
    const bool prefixed = exif.startsWith(kExifPrefix);
    QByteArray tiff = prefixed ? exif.mid(kExifPrefix.size()) : exif;
    if (tiffOrientation(tiff) <= kUpright || !setTiffOrientation(&tiff, kUpright)) {
        return exif;
    }
    return prefixed ? kExifPrefix + tiff : tiff;
}

// turnedPng returns empty for any PNG with this chunk, so animated files are never rewritten.
bool isAnimatedPng(const QList<Chunk>& chunks)
{
    return std::any_of(chunks.begin(), chunks.end(), [](const Chunk& c) { return c.type == "acTL"; });
}

// The fresh file's chunks with the original's metadata in its place: before the palette,
// between palette and data, or after the data, as it stood.
QByteArray mergedPng(const QList<Chunk>& original, const QList<Chunk>& fresh)
{
    QList<Chunk> beforePalette;
    QList<Chunk> beforeData;
    QList<Chunk> afterData;
    bool palette = false;
    bool data = false;
    // Placement follows the original's own order. For IHDR gAMA PLTE tEXt IDAT tIME IEND, gAMA
    // goes before the palette, tEXt between palette and data, and tIME after the data.
    for (Chunk chunk : original) {
        palette = palette || chunk.type == "PLTE";
        data = data || chunk.type == "IDAT";
        if (!keptFromOriginal(chunk.type)) {
            continue;
        }
        if (chunk.type == "eXIf") {
            chunk.data = uprightExif(chunk.data);
        }
        (data ? afterData : palette ? beforeData : beforePalette).append(chunk);
    }
    QByteArray png = kPngSignature;
    bool placedBeforePalette = false;
    bool placedBeforeData = false;
    // Fresh chunks of the listed metadata types are dropped even when the original has none of
    // that type, so each such chunk comes from the original alone.
    for (const Chunk& chunk : fresh) {
        if (isAncillary(chunk.type) && metadataTypes().contains(chunk.type)) {
            continue;  // the original's own stand instead
        }
        // Without a fresh PLTE, the before-palette group lands just before the first IDAT, ahead
        // of the between group.
        if (!placedBeforePalette && (chunk.type == "PLTE" || chunk.type == "IDAT")) {
            for (const Chunk& kept : beforePalette) {
                appendChunk(&png, kept);
            }
            placedBeforePalette = true;
        }
        if (!placedBeforeData && chunk.type == "IDAT") {
            for (const Chunk& kept : beforeData) {
                appendChunk(&png, kept);
            }
            placedBeforeData = true;
        }
        if (chunk.type == "IEND") {
            for (const Chunk& kept : afterData) {
                appendChunk(&png, kept);
            }
        }
        appendChunk(&png, chunk);
    }
    return png;
}

// ---- WebP: the turned pixels written lossless, in a container with the original's metadata

struct RiffChunk {
    // Four characters, padded with a space where needed, e.g. "XMP "; data excludes the pad byte.
    QByteArray fourcc;
    QByteArray data;
};

// Bits of the first VP8X byte: mergedWebp sets them, and hasAlpha reads the alpha one.
constexpr uchar kWebpIccFlag = 0x20;
constexpr uchar kWebpAlphaFlag = 0x10;
constexpr uchar kWebpExifFlag = 0x08;
constexpr uchar kWebpXmpFlag = 0x04;

quint32 littleEndian32(const QByteArray& bytes, int at)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Writes the low `length` bytes, low byte first; a length of 3 suits the 24-bit canvas sizes in
// VP8X.
void appendLittleEndian(QByteArray* bytes, quint32 value, int length)
{
    for (int i = 0; i < length; ++i) {
        bytes->append(char((value >> (8 * i)) & 0xff));
    }
}

QList<RiffChunk> webpChunks(const QByteArray& webp)
{
    QList<RiffChunk> chunks;
    // The RIFF header's own size field is not checked; chunks are read up to the end of the
    // buffer.
    if (webp.size() < 12 || !webp.startsWith("RIFF") || webp.mid(8, 4) != "WEBP") {
        return chunks;
    }
    int at = 12;
    while (at + 8 <= webp.size()) {
        const quint32 length = littleEndian32(webp, at + 4);
        if (length > quint32(webp.size() - at - 8)) {
            return {};
        }
        chunks.append({webp.mid(at, 4), webp.mid(at + 8, int(length))});
        // An odd-length chunk is followed by one pad byte that is skipped; e.g. a length of 7
        // advances 16 bytes.
        at += 8 + int(length) + int(length & 1);
    }
    return chunks;
}

// Returns the first chunk with that name. The pointer points into `chunks` and is valid only while
// that list lives unchanged.
const RiffChunk* findRiff(const QList<RiffChunk>& chunks, const char* fourcc)
{
    for (const RiffChunk& chunk : chunks) {
        if (chunk.fourcc == fourcc) {
            return &chunk;
        }
    }
    return nullptr;
}

bool hasAlpha(const QList<RiffChunk>& image)
{
    if (const RiffChunk* extended = findRiff(image, "VP8X")) {
        return !extended->data.isEmpty() && (uchar(extended->data[0]) & kWebpAlphaFlag);
    }
    if (findRiff(image, "ALPH")) {
        return true;
    }
    const RiffChunk* lossless = findRiff(image, "VP8L");
    // In a VP8L header, one signature byte is followed by 14 bits of width-1 and 14 bits of
    // height-1, then the alpha bit, which is bit 28 of the little-endian word at offset 1. Reading
    // it needs five bytes.
    return lossless && lossless->data.size() >= 5 && ((littleEndian32(lossless->data, 1) >> 28) & 1);
}

void appendRiff(QByteArray* webp, const RiffChunk& chunk)
{
    webp->append(chunk.fourcc);
    appendLittleEndian(webp, quint32(chunk.data.size()), 4);
    webp->append(chunk.data);
    if (chunk.data.size() & 1) {
        webp->append('\0');
    }
}

QByteArray mergedWebp(const QList<RiffChunk>& original, const QByteArray& freshFile, const QSize& size)
{
    const RiffChunk* icc = findRiff(original, "ICCP");
    const RiffChunk* exif = findRiff(original, "EXIF");
    const RiffChunk* xmp = findRiff(original, "XMP ");
    // With none of the three metadata chunks, the encoder's output stands as it is, and no VP8X is
    // added.
    if (!icc && !exif && !xmp) {
        return freshFile;
    }
    const QList<RiffChunk> fresh = webpChunks(freshFile);
    // The alpha flag comes from the fresh encoding, and the metadata flags from the original.
    uchar flags = hasAlpha(fresh) ? kWebpAlphaFlag : 0;
    flags |= (icc ? kWebpIccFlag : 0) | (exif ? kWebpExifFlag : 0) | (xmp ? kWebpXmpFlag : 0);
    QByteArray header;
    // VP8X data is 10 bytes: the flags, three zero bytes, then canvas width-1 and height-1 in 24
    // bits each; a 640x480 result stores 639 and 479.
    header.append(char(flags)).append(QByteArray(3, '\0'));
    appendLittleEndian(&header, quint32(size.width() - 1), 3);
    appendLittleEndian(&header, quint32(size.height() - 1), 3);

    // Chunks are written as VP8X, ICCP, image chunks, EXIF, then XMP. Other fresh chunks, such as
    // the encoder's own VP8X, are dropped.
    QByteArray body("WEBP");
    appendRiff(&body, {"VP8X", header});
    if (icc) {
        appendRiff(&body, *icc);
    }
    for (const RiffChunk& chunk : fresh) {
        if (chunk.fourcc == "ALPH" || chunk.fourcc == "VP8 " || chunk.fourcc == "VP8L") {
            appendRiff(&body, chunk);
        }
    }
    if (exif) {
        appendRiff(&body, {"EXIF", uprightExif(exif->data)});
    }
    if (xmp) {
        appendRiff(&body, *xmp);
    }
    // The RIFF size counts every byte after the size field, "WEBP" included; every chunk is
    // already padded to even length.
    QByteArray webp("RIFF");
    appendLittleEndian(&webp, quint32(body.size()), 4);
    return webp + body;
}

// ---- shared steps

QByteArray encoded(const QImage& picture, const QByteArray& format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Only JPEG and WebP get a set quality; other formats use the writer's default.
    QImageWriter writer(&buffer, format);
    if (format == "jpeg") {
        writer.setQuality(kJpegQuality);
    } else if (format == "webp") {
        writer.setQuality(kLosslessWebpQuality);
    }
    // On a failed write, any partly filled bytes are discarded.
    return writer.write(picture) ? bytes : QByteArray();
}

QByteArray turnedPng(const QByteArray& original, int degrees)
{
    const QList<Chunk> chunks = pngChunks(original);
    const QImage upright = decodedUpright(original);
    // Empty for bytes that are not a well-formed PNG, for an animated PNG, or for bytes Qt cannot
    // decode.
    if (chunks.isEmpty() || isAnimatedPng(chunks) || upright.isNull()) {
        return QByteArray();
    }
    const QList<Chunk> fresh = pngChunks(encoded(turnedPicture(upright, degrees), "png"));
    return fresh.isEmpty() ? QByteArray() : mergedPng(chunks, fresh);
}

QByteArray turnedWebp(const QByteArray& original, int degrees)
{
    const QList<RiffChunk> chunks = webpChunks(original);
    const QImage upright = decodedUpright(original);
    if (chunks.isEmpty() || findRiff(chunks, "ANIM") || upright.isNull()) {
        return QByteArray();
    }
    const QImage turned = turnedPicture(upright, degrees);
    const QByteArray fresh = encoded(turned, "webp");
    // The turned size goes into VP8X; width and height swap for 90 or 270 degrees.
    return fresh.isEmpty() ? QByteArray() : mergedWebp(chunks, fresh, turned.size());
}

QByteArray turnedTiff(const QByteArray& original, int degrees)
{
    const int shown = tiffOrientation(original);
    QByteArray turned = original;
    // Only when a positive orientation is read and the new one can be written in place does every
    // other byte stay as it was.
    if (shown > 0 && setTiffOrientation(&turned, turnedOrientation(shown, degrees))) {
        return turned;
    }
    // A structure the orientation cannot be written into (a BigTIFF): the pixels turned.
    const QImage upright = decodedUpright(original);
    // The fallback is a new TIFF written from the decoded pixels alone.
    return upright.isNull() ? QByteArray() : encoded(turnedPicture(upright, degrees), "tiff");
}

}  // namespace

bool isWrittenFormat(const QByteArray& format)
{
    const QByteArray name = format.toLower();
    return name == "jpeg" || name == "jpg" || name == "png" || name == "webp" || name == "tiff"
           || name == "tif" || name == "bmp";
}

QByteArray writtenFormatOfName(const QString& path)
{
    // Without a dot, lastIndexOf gives -1, so the whole path is taken as the suffix; "README"
    // gives "readme", which matches nothing.
    const QString suffix = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("jfif")) {
        return "jpeg";
    }
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) {
        return "tiff";
    }
    if (suffix == QLatin1String("png") || suffix == QLatin1String("webp") || suffix == QLatin1String("bmp")) {
        return suffix.toLatin1();
    }
    return QByteArray();
}

QByteArray turnedFile(const QByteArray& original, const QByteArray& format, int degrees)
{
    const QByteArray name = format.toLower();
    if (name == "jpeg" || name == "jpg") {
        // turnedJpeg's missing result becomes empty, like every other failure here.
        return turnedJpeg(original, degrees).value_or(QByteArray());
    }
    if (name == "png") {
        return turnedPng(original, degrees);
    }
    if (name == "webp") {
        return turnedWebp(original, degrees);
    }
    if (name == "tiff" || name == "tif") {
        return turnedTiff(original, degrees);
    }
    if (name == "bmp") {
        const QImage upright = decodedUpright(original);
        return upright.isNull() ? QByteArray() : encoded(turnedPicture(upright, degrees), "bmp");
    }
    return QByteArray();
}

QByteArray encodedPicture(const QImage& upright, const QByteArray& format, int degrees)
{
    // Maps the aliases first, so that encoded's quality switch, which compares with "jpeg", also
    // catches "jpg".
    const QByteArray name = format.toLower() == "jpg" ? QByteArray("jpeg")
                            : format.toLower() == "tif" ? QByteArray("tiff")
                                                        : format.toLower();
    if (upright.isNull() || !isWrittenFormat(name)) {
        return QByteArray();
    }
    return encoded(turnedPicture(upright, degrees), name);
}

QImage decodedUpright(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the file's own orientation while decoding, so the image comes back as it is shown.
    reader.setAutoTransform(true);
    QImage picture;
    return reader.read(&picture) ? picture : QImage();
}

QImage turnedPicture(const QImage& picture, int degrees)
{
    // Any multiple of 360, 0 included, returns the picture untouched.
    if (degrees % 360 == 0) {
        return picture;
    }
    QImage result = picture.transformed(QTransform().rotate(degrees));
    // The source's colour space is attached to the result so that encoding writes the same
    // colours.
    result.setColorSpace(picture.colorSpace());
    return result;
}

}  // namespace viewer
