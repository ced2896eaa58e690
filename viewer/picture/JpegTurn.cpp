#include "picture/JpegTurn.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QList>

#include <jpeglib.h>
#include <turbojpeg.h>

#include "picture/ExifOrientation.h"

namespace viewer {

namespace {

constexpr uchar kMarkerStart = 0xff;
constexpr uchar kStartOfImage = 0xd8;
constexpr uchar kEndOfImage = 0xd9;
constexpr uchar kStartOfScan = 0xda;
constexpr uchar kProgressiveFrame = 0xc2;
constexpr uchar kApp0 = 0xe0;
constexpr uchar kApp1 = 0xe1;
constexpr int kLargestSegment = 0xffff;  // length field included
const QByteArray kExifPrefix("Exif\0\0", 6);
const QByteArray kJfifPrefix("JFIF\0", 5);

// One marker segment before the picture data: where it starts and how long it is, marker and
// length field included.
struct Segment {
    int start = 0;
    int length = 0;
    uchar marker = 0;
};

uchar byteAt(const QByteArray& bytes, int at)
{
    return uchar(bytes.at(at));
}

bool isJpeg(const QByteArray& bytes)
{
    return bytes.size() > 4 && byteAt(bytes, 0) == kMarkerStart && byteAt(bytes, 1) == kStartOfImage;
}

// The segments from the start of the file up to the picture data; empty when malformed.
QList<Segment> headerSegments(const QByteArray& jpeg)
{
    QList<Segment> segments;
    int at = 2;
    while (at + 4 <= jpeg.size()) {
        if (byteAt(jpeg, at) != kMarkerStart) {
            return {};
        }
        const uchar marker = byteAt(jpeg, at + 1);
        if (marker == kMarkerStart) {
            ++at;  // fill byte
            continue;
        }
        if (marker == kStartOfScan || marker == kEndOfImage) {
            return segments;
        }
        const int length = byteAt(jpeg, at + 2) << 8 | byteAt(jpeg, at + 3);
        if (length < 2 || at + 2 + length > jpeg.size()) {
            return {};
        }
        segments.append({at, 2 + length, marker});
        at += 2 + length;
    }
    return {};
}

QByteArray payloadOf(const QByteArray& jpeg, const Segment& segment)
{
    return jpeg.mid(segment.start + 4, segment.length - 4);
}

int exifSegment(const QByteArray& jpeg, const QList<Segment>& segments)
{
    for (int i = 0; i < segments.size(); ++i) {
        if (segments[i].marker == kApp1 && payloadOf(jpeg, segments[i]).startsWith(kExifPrefix)) {
            return i;
        }
    }
    return -1;
}

std::optional<QByteArray> app1Segment(const QByteArray& payload)
{
    const int length = payload.size() + 2;
    if (length > kLargestSegment) {
        return std::nullopt;
    }
    QByteArray segment;
    segment.append(char(kMarkerStart)).append(char(kApp1));
    segment.append(char(length >> 8)).append(char(length & 0xff));
    return segment + payload;
}

bool isProgressive(const QByteArray& jpeg)
{
    const QList<Segment> segments = headerSegments(jpeg);
    return std::any_of(segments.begin(), segments.end(),
                       [](const Segment& segment) { return segment.marker == kProgressiveFrame; });
}

// The lossless operation that bakes `orientation` into the stored pixels.
TJXOP operationFor(int orientation)
{
    static const TJXOP kOperations[] = {TJXOP_NONE,      TJXOP_HFLIP, TJXOP_ROT180,     TJXOP_VFLIP,
                                        TJXOP_TRANSPOSE, TJXOP_ROT90, TJXOP_TRANSVERSE, TJXOP_ROT270};
    return kOperations[orientation - 1];
}

// The pixels transformed exactly as `operation` says, every marker copied; none when the
// blocks do not allow it without trimming an edge.
std::optional<QByteArray> transformedExactly(const QByteArray& jpeg, TJXOP operation)
{
    tjhandle handle = tjInitTransform();
    if (!handle) {
        return std::nullopt;
    }
    tjtransform transform {};
    transform.op = operation;
    // A progressive file stays progressive (which also keeps its Huffman tables fitted to it).
    transform.options = TJXOPT_PERFECT | (isProgressive(jpeg) ? TJXOPT_PROGRESSIVE : 0);
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    const int result = tjTransform(handle, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                                   static_cast<unsigned long>(jpeg.size()), 1, &output, &outputSize,
                                   &transform, 0);
    std::optional<QByteArray> transformed;
    if (result == 0 && output) {
        transformed = QByteArray(reinterpret_cast<const char*>(output), int(outputSize));
    }
    tjFree(output);
    tjDestroy(handle);
    return transformed;
}

// libjpeg reports errors by calling a function that must not return.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

[[noreturn]] void escapeOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1);
}

void ignoreMessage(j_common_ptr, int) {}

bool isLibraryMarker(const jpeg_compress_struct& target, const jpeg_saved_marker_ptr marker)
{
    const auto* data = reinterpret_cast<const char*>(marker->data);
    const bool jfif = marker->marker == JPEG_APP0 && marker->data_length >= 5 && std::memcmp(data, "JFIF", 5) == 0;
    const bool adobe = marker->marker == JPEG_APP0 + 14 && marker->data_length >= 5 && std::memcmp(data, "Adobe", 5) == 0;
    return (jfif && target.write_JFIF_header) || (adobe && target.write_Adobe_marker);
}

// The same coefficients and markers with Huffman tables made for them, as a baseline file
// that had its own tables had before it was turned; none on any error.
std::optional<QByteArray> withFittedTables(const QByteArray& jpeg)
{
    jpeg_decompress_struct source {};
    jpeg_compress_struct target {};
    JpegErrors errors {};
    source.err = target.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = escapeOnError;
    errors.manager.emit_message = ignoreMessage;
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    jpeg_create_decompress(&source);
    jpeg_create_compress(&target);
    std::optional<QByteArray> recoded;
    if (setjmp(errors.escape) == 0) {
        jpeg_mem_src(&source, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                     static_cast<unsigned long>(jpeg.size()));
        jpeg_save_markers(&source, JPEG_COM, 0xffff);
        for (int app = 0; app < 16; ++app) {
            jpeg_save_markers(&source, JPEG_APP0 + app, 0xffff);
        }
        jpeg_read_header(&source, TRUE);
        jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&source);
        jpeg_copy_critical_parameters(&source, &target);
        target.optimize_coding = TRUE;
        jpeg_mem_dest(&target, &output, &outputSize);
        jpeg_write_coefficients(&target, coefficients);
        for (jpeg_saved_marker_ptr marker = source.marker_list; marker; marker = marker->next) {
            if (!isLibraryMarker(target, marker)) {
                jpeg_write_marker(&target, marker->marker, marker->data, marker->data_length);
            }
        }
        jpeg_finish_compress(&target);
        jpeg_finish_decompress(&source);
        recoded = QByteArray(reinterpret_cast<const char*>(output), int(outputSize));
    }
    jpeg_destroy_compress(&target);
    jpeg_destroy_decompress(&source);
    std::free(output);
    return recoded;
}

// The transform writes standard Huffman tables: a baseline file that was smaller with tables
// of its own gets such tables again, so turning it does not make it larger.
QByteArray compactly(const QByteArray& turned, const QByteArray& original)
{
    if (isProgressive(original)) {
        return turned;
    }
    const std::optional<QByteArray> fitted = withFittedTables(turned);
    return fitted && fitted->size() < turned.size() ? *fitted : turned;
}

}  // namespace

int jpegOrientation(const QByteArray& jpeg)
{
    if (!isJpeg(jpeg)) {
        return kUpright;
    }
    const QList<Segment> segments = headerSegments(jpeg);
    const int exif = exifSegment(jpeg, segments);
    if (exif < 0) {
        return kUpright;
    }
    const int orientation = tiffOrientation(payloadOf(jpeg, segments[exif]).mid(kExifPrefix.size()));
    return orientation > 0 ? orientation : kUpright;
}

std::optional<QByteArray> withJpegOrientation(const QByteArray& jpeg, int orientation)
{
    if (!isJpeg(jpeg)) {
        return std::nullopt;
    }
    const QList<Segment> segments = headerSegments(jpeg);
    if (segments.isEmpty()) {
        return std::nullopt;  // malformed before the picture data
    }
    const int exif = exifSegment(jpeg, segments);
    if (exif < 0) {
        if (orientation == kUpright) {
            return jpeg;
        }
        const std::optional<QByteArray> added = app1Segment(kExifPrefix + tiffWithOrientation(orientation));
        // After a JFIF marker, which must come first; else straight after the start of image.
        const bool jfifFirst = !segments.isEmpty() && segments[0].marker == kApp0
                               && payloadOf(jpeg, segments[0]).startsWith(kJfifPrefix);
        const int at = jfifFirst ? segments[0].start + segments[0].length : 2;
        return jpeg.left(at) + *added + jpeg.mid(at);
    }
    const Segment& segment = segments[exif];
    QByteArray tiff = payloadOf(jpeg, segment).mid(kExifPrefix.size());
    if (tiffOrientation(tiff) == orientation) {
        return jpeg;
    }
    if (!setTiffOrientation(&tiff, orientation)) {
        return std::nullopt;
    }
    const std::optional<QByteArray> replaced = app1Segment(kExifPrefix + tiff);
    if (!replaced) {
        return std::nullopt;
    }
    return jpeg.left(segment.start) + *replaced + jpeg.mid(segment.start + segment.length);
}

std::optional<QByteArray> turnedJpeg(const QByteArray& jpeg, int degrees)
{
    if (!isJpeg(jpeg)) {
        return std::nullopt;
    }
    const int shown = jpegOrientation(jpeg);
    const int wanted = turnedOrientation(shown, degrees);
    if (wanted == shown) {
        return jpeg;
    }
    if (wanted != kUpright) {
        if (std::optional<QByteArray> turned = transformedExactly(jpeg, operationFor(wanted))) {
            return withJpegOrientation(compactly(*turned, jpeg), kUpright);
        }
    }
    return withJpegOrientation(jpeg, wanted);
}

}  // namespace viewer
