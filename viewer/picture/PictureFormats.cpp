#include "picture/PictureFormats.h"

#include <algorithm>
#include <iterator>

namespace viewer {

namespace {

// What the viewer read before the added formats: Qt's own readers and its image-format
// plug-ins.
const char* const kClassicFormats[] = {
    "bmp", "cur", "gif", "icns", "ico", "jfif", "jpeg", "jpg", "mng", "pbm", "pgm", "png",
    "ppm", "svg", "svgz", "tga", "tif", "tiff", "wbmp", "webp", "xbm", "xpm",
};

// Photos of today's phones and cameras and layered documents. Camera RAW is the common
// makers' file types; the folder walk uses the same list.
const char* const kAddedFormats[] = {
    "avif", "heic", "heif", "jxl", "psd", "psb",
};
const char* const kRawFormats[] = {
    "3fr", "arw", "cr2", "cr3", "crw", "dcr", "dng", "erf", "iiq", "kdc", "mef", "mos", "mrw",
    "nef", "nrw", "orf", "pef", "raf", "raw", "rw2", "rwl", "sr2", "srf", "srw", "x3f",
};

// The classic types walked in a folder, in the order they were always matched.
const char* const kClassicWalked[] = {
    "jfif", "bmp", "jpg", "png", "tiff", "svg", "ico", "jpeg", "pbm", "pgm", "ppm", "xbm", "xpm", "webp",
};

template <size_t N>
bool listed(const char* const (&list)[N], const QByteArray& format)
{
    return std::any_of(std::begin(list), std::end(list),
                       [&](const char* entry) { return format == entry; });
}

}  // namespace

bool isDecodedFormat(const QByteArray& format)
{
    const QByteArray name = format.toLower();
    return listed(kClassicFormats, name) || listed(kAddedFormats, name) || listed(kRawFormats, name);
}

bool isKeptOriginal(const QByteArray& format)
{
    const QByteArray name = format.toLower();
    return listed(kAddedFormats, name) || listed(kRawFormats, name);
}

QStringList walkedPatterns()
{
    QStringList patterns;
    for (const char* format : kClassicWalked) {
        patterns << QStringLiteral("*.") + QLatin1String(format);
    }
    for (const char* format : kAddedFormats) {
        patterns << QStringLiteral("*.") + QLatin1String(format);
    }
    for (const char* format : kRawFormats) {
        patterns << QStringLiteral("*.") + QLatin1String(format);
    }
    return patterns;
}

bool decodesReducedCheaply(const QByteArray& format)
{
    const QByteArray name = format.toLower();
    return name == "jpeg" || name == "jpg" || name == "jfif";
}

}  // namespace viewer
