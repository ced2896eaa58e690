/*
 * Maps EXIF/TIFF orientation values 1-8 to a left-right mirror followed by a clockwise turn, and
 * back again. It also reads and writes the orientation tag in the first directory of a TIFF
 * structure held in a QByteArray. The private Tiff helper checks the header and the first
 * directory's bounds once, in open(); its number accessors then read and write at offsets that
 * open() has already checked, in the structure's byte order. setTiffOrientation overwrites an
 * existing entry in place, or appends a sorted copy of the directory with the tag added and points
 * the header at it. tiffWithOrientation builds a minimal big-endian structure holding only that
 * tag.
 */
#include "picture/ExifOrientation.h"

#include <map>

namespace viewer {

namespace {

constexpr quint16 kOrientationTag = 0x0112;
constexpr quint16 kShortType = 3;
// Tag, type and count take 2+2+4 bytes, followed by a 4-byte value field.
constexpr int kEntryBytes = 12;
// Two byte-order bytes, the magic number 42, and the 4-byte offset of the first directory.
constexpr int kHeaderBytes = 8;

// Each orientation as a mirror (left-right, first) followed by a clockwise turn.
struct Placement {
    bool mirrored;
    int degrees;
};
// Indexed by orientation - 1; for example, orientation 6 is {false, 90}, which has no mirror and a
// clockwise quarter turn.
const Placement kPlacements[] = {
    {false, 0}, {true, 0}, {false, 180}, {true, 180}, {true, 270}, {false, 90}, {true, 90}, {false, 270},
};

bool isOrientation(int orientation)
{
    return orientation >= 1 && orientation <= 8;
}

// Reads and writes the numbers of a TIFF structure in its byte order, within its bounds.
class Tiff {
public:
    explicit Tiff(QByteArray* bytes) : bytes_(bytes) {}

    // The byte order is known and the first directory lies inside the structure.
    bool open()
    {
        if (bytes_->size() < kHeaderBytes) {
            return false;
        }
        if (bytes_->startsWith("II*\0")) {
            little_ = true;
        } else if (bytes_->startsWith(QByteArray("MM\0*", 4))) {
            little_ = false;
        } else {
            return false;
        }
        directory_ = u32(4);
        // An offset below 8 would point into the header, and the 2-byte entry count must be
        // readable.
        if (directory_ < kHeaderBytes || !inside(directory_, 2)) {
            return false;
        }
        entries_ = u16(directory_);
        // The entries plus the 4-byte next-directory offset must fit. For example, 3 entries at
        // offset 8 need 8 + 2 + 36 + 4 = 50 bytes. This check makes every entryAt(i) up to
        // entryAt(entries) readable.
        return inside(directory_ + 2, qint64(entries_) * kEntryBytes + 4);
    }

    qint64 directory() const { return directory_; }
    int entries() const { return entries_; }
    qint64 entryAt(int index) const { return directory_ + 2 + qint64(index) * kEntryBytes; }
    quint16 tagOf(int index) const { return u16(entryAt(index)); }

    int orientationEntry() const
    {
        for (int i = 0; i < entries_; ++i) {
            if (tagOf(i) == kOrientationTag) {
                return i;
            }
        }
        return -1;
    }

    quint16 u16(qint64 at) const
    {
        const auto* p = reinterpret_cast<const uchar*>(bytes_->constData()) + at;
        return little_ ? quint16(p[0] | p[1] << 8) : quint16(p[0] << 8 | p[1]);
    }
    quint32 u32(qint64 at) const
    {
        const auto* p = reinterpret_cast<const uchar*>(bytes_->constData()) + at;
        return little_ ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24
                       : quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
    }
    void put16(qint64 at, quint16 value)
    {
        char* p = bytes_->data() + at;
        p[little_ ? 0 : 1] = char(value & 0xff);
        p[little_ ? 1 : 0] = char(value >> 8);
    }
    void put32(qint64 at, quint32 value)
    {
        for (int i = 0; i < 4; ++i) {
            // Byte i of the value, least significant first, goes to position i in little-endian
            // order or 3 - i in big-endian order.
            bytes_->data()[at + (little_ ? i : 3 - i)] = char((value >> (8 * i)) & 0xff);
        }
    }

    // An orientation entry: a single SHORT, stored in the first half of the value field.
    void writeOrientationEntry(qint64 at, int orientation)
    {
        put16(at, kOrientationTag);
        put16(at + 2, kShortType);
        put32(at + 4, 1);
        // The value field is zeroed first, so after the SHORT is put in its first two bytes, the
        // unused half stays zero.
        put32(at + 8, 0);
        put16(at + 8, quint16(orientation));
    }

private:
    // The sizes are qint64, so a large entry count times 12 cannot overflow this sum.
    bool inside(qint64 at, qint64 length) const { return at >= 0 && length >= 0 && at + length <= bytes_->size(); }

    QByteArray* bytes_;
    bool little_ = true;
    qint64 directory_ = 0;
    int entries_ = 0;
};

}  // namespace

int turnedOrientation(int orientation, int degrees)
{
    const Placement was = kPlacements[(isOrientation(orientation) ? orientation : kUpright) - 1];
    // Wraps any multiple of 90 into 0-270. For example, orientation 6 (90) turned by -180 gives
    // (-90 % 360 + 360) % 360 = 270. Mirroring is kept, so the match is index 7, which is
    // orientation 8.
    const int turn = ((was.degrees + degrees) % 360 + 360) % 360;
    for (int i = 0; i < 8; ++i) {
        if (kPlacements[i].mirrored == was.mirrored && kPlacements[i].degrees == turn) {
            return i + 1;
        }
    }
    return kUpright;
}

bool isMirrored(int orientation)
{
    return isOrientation(orientation) && kPlacements[orientation - 1].mirrored;
}

int turnOf(int orientation)
{
    return isOrientation(orientation) ? kPlacements[orientation - 1].degrees : 0;
}

int tiffOrientation(const QByteArray& tiff)
{
    QByteArray copy = tiff;  // shares the bytes; Tiff only reads here
    Tiff reader(&copy);
    if (!reader.open()) {
        return 0;
    }
    const int entry = reader.orientationEntry();
    if (entry < 0) {
        return kUpright;
    }
    // The value is the first SHORT of the value field, at entry + 8; out-of-range values count as
    // upright.
    const int value = reader.u16(reader.entryAt(entry) + 8);
    return isOrientation(value) ? value : kUpright;
}

bool setTiffOrientation(QByteArray* tiff, int orientation)
{
    Tiff edited(tiff);
    if (!isOrientation(orientation) || !edited.open()) {
        return false;
    }
    const int entry = edited.orientationEntry();
    if (entry >= 0) {
        edited.writeOrientationEntry(edited.entryAt(entry), orientation);
        return true;
    }
    // The directory again, one entry longer, in tag order, at the (even) end.
    const int count = edited.entries();
    // Keyed by tag, so the entries come out in ascending tag order; if a tag appears twice, only
    // its last entry is kept.
    std::map<quint16, QByteArray> sorted;
    for (int i = 0; i < count; ++i) {
        sorted[edited.tagOf(i)] = tiff->mid(edited.entryAt(i), kEntryBytes);
    }
    // The old next-directory offset is carried over, so any later directories stay linked.
    const QByteArray nextDirectory = tiff->mid(edited.entryAt(count), 4);
    // Padding keeps the new directory at an even offset.
    if (tiff->size() % 2) {
        tiff->append('\0');
    }
    const qint64 moved = tiff->size();
    // The old count is only a placeholder here; it is overwritten with count + 1 below.
    const QByteArray countBytes = tiff->mid(edited.directory(), 2);
    tiff->append(countBytes);
    // An empty entry reserves the orientation tag's sorted slot; it is filled in during the walk
    // below.
    sorted[kOrientationTag] = QByteArray(kEntryBytes, '\0');
    for (const auto& entryBytes : sorted) {
        tiff->append(entryBytes.second);
    }
    tiff->append(nextDirectory);
    // Opened only to learn the byte order. Its directory is still the old one, because the header
    // is changed last.
    Tiff rewritten(tiff);
    rewritten.open();
    rewritten.put16(moved, quint16(count + 1));
    qint64 at = moved + 2;
    for (const auto& entryBytes : sorted) {
        if (entryBytes.first == kOrientationTag) {
            rewritten.writeOrientationEntry(at, orientation);
        }
        at += kEntryBytes;
    }
    // The header now points at the copy. The old directory stays where it was, so no other offset
    // moves.
    rewritten.put32(4, quint32(moved));
    return true;
}

QByteArray tiffWithOrientation(int orientation)
{
    // Big-endian header, one directory of one entry, no next directory.
    QByteArray tiff("MM\0*", 4);
    // The directory starts at offset 8, right after the header.
    tiff.append(QByteArray("\0\0\0\x08", 4));
    tiff.append(QByteArray("\0\x01", 2));
    // One entry plus four zero bytes, meaning there is no next directory.
    tiff.append(QByteArray(kEntryBytes + 4, '\0'));
    Tiff writer(&tiff);
    writer.open();
    // The single entry sits at offset 10, after the 2-byte count.
    writer.writeOrientationEntry(kHeaderBytes + 2, isOrientation(orientation) ? orientation : kUpright);
    return tiff;
}

}  // namespace viewer
