#include "Associations.h"

namespace fileward {

const char* const kViewerName = "Pictavo";
const char* const kFriendlyAppName = "Pictavo Image";
const char* const kClassesRoot = "HKEY_CLASSES_ROOT";
const char* const kUserClassesRoot = "HKEY_CURRENT_USER\\Software\\Classes";
const char* const kFileExtsRoot = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
const char* const kDesktopFileId = "pictavo.desktop";

const QVector<Association>& registrationTable()
{
    // ".xpm" is registered too: removal and the check cover it, and leaving it out would make
    // every check fail and register again forever.
    static const QVector<Association> table{
        {".jfif", "JFIF file", "/form_jpg.ico", "image/jpeg"},
        {".bmp", "BMP file", "/form_bmp.ico", "image/bmp"},
        {".jpg", "JPG file", "/form_jpg.ico", "image/jpeg"},
        {".png", "PNG file", "/form_png.ico", "image/png"},
        {".tiff", "TIFF file", "/form_TIFF.ico", "image/tiff"},
        {".svg", "SVG file", "/form_svg.ico", "image/svg+xml"},
        {".ico", "ICO file", "", "image/vnd.microsoft.icon"},
        {".jpeg", "JPEG file", "/form_jpeg.ico", "image/jpeg"},
        {".ppm", "PPM file", "/form_ppm.ico", "image/x-portable-pixmap"},
        {".pbm", "PBM file", "/form_pbm.ico", "image/x-portable-bitmap"},
        {".pgm", "PGM file", "/form_pgm.ico", "image/x-portable-graymap"},
        {".xbm", "XBM file", "/form_xbm.ico", "image/x-xbitmap"},
        {".webp", "WEBP file", "/form_webp.ico", "image/webp"},
        {".xpm", "XPM file", "/form_xpm.ico", "image/x-xpixmap"},
    };
    return table;
}

const QStringList& removalList()
{
    static const QStringList list{".jfif", ".bmp", ".jpg", ".png", ".tiff", ".svg", ".ico",
                                  ".jpeg", ".pbm", ".pgm", ".ppm", ".xbm", ".xpm"};
    return list;
}

const QVector<IconResource>& iconResources()
{
    // The PBM icon's resource is named form_bpm.ico; its copy carries the right name.
    static const QVector<IconResource> icons{
        {":/image/form_bmp.ico", "/form_bmp.ico"},   {":/image/form_jpg.ico", "/form_jpg.ico"},
        {":/image/form_png.ico", "/form_png.ico"},   {":/image/form_TIFF.ico", "/form_TIFF.ico"},
        {":/image/form_svg.ico", "/form_svg.ico"},   {":/image/form_jpeg.ico", "/form_jpeg.ico"},
        {":/image/form_bpm.ico", "/form_pbm.ico"},   {":/image/form_ppm.ico", "/form_ppm.ico"},
        {":/image/form_xbm.ico", "/form_xbm.ico"},   {":/image/form_pgm.ico", "/form_pgm.ico"},
        {":/image/form_webp.ico", "/form_webp.ico"}, {":/image/form_xpm.ico", "/form_xpm.ico"},
    };
    return icons;
}

const QStringList& viewerMimeTypes()
{
    // The registered types, then every other type the viewer decodes that the shared MIME
    // database names: Qt's further readers, the added photo and document formats, camera RAW.
    static const QStringList types{
        "image/jpeg", "image/bmp", "image/png", "image/tiff", "image/svg+xml",
        "image/vnd.microsoft.icon", "image/x-portable-pixmap", "image/x-portable-bitmap",
        "image/x-portable-graymap", "image/x-xbitmap", "image/webp", "image/x-xpixmap",
        // Qt and its image-format plug-ins
        "image/gif", "image/x-win-bitmap", "image/x-icns", "video/x-mng", "image/svg+xml-compressed",
        "image/x-tga", "image/vnd.wap.wbmp",
        // the added formats
        "image/avif", "image/heif", "image/jxl", "image/vnd.adobe.photoshop",
        // camera RAW
        "image/x-sony-arw", "image/x-canon-cr2", "image/x-canon-cr3", "image/x-canon-crw",
        "image/x-kodak-dcr", "image/x-adobe-dng", "image/x-kodak-kdc", "image/x-minolta-mrw",
        "image/x-nikon-nef", "image/x-nikon-nrw", "image/x-olympus-orf", "image/x-pentax-pef",
        "image/x-fuji-raf", "image/x-panasonic-rw", "image/x-panasonic-rw2", "image/x-sony-sr2",
        "image/x-sony-srf", "image/x-sigma-x3f",
    };
    return types;
}

QString progIdOf(const QString& extension)
{
    return QString::fromLatin1(kViewerName) + extension;
}

}  // namespace fileward
