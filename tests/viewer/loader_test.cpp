// The one picture loader: formats, orientation, the pixel budget and scaled decoding.
#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

#include "ViewerFixture.h"
#include "picture/PictureLoader.h"

using viewer::PictureStatus;

namespace {

// A JPEG whose pixels are stored turned, with an EXIF orientation saying how to stand it up.
QByteArray jpegWithOrientation(const QImage& stored, quint16 orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    stored.save(&buffer, "jpg");
    // APP1 "Exif": a big-endian TIFF header and one IFD entry, tag 0x0112 (SHORT).
    QByteArray exif("Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 24);
    // Appends the orientation as two bytes, high byte first to match the big-endian header, then
    // six zero bytes after it.
    exif.append(char(orientation >> 8)).append(char(orientation & 0xff)).append(QByteArray(6, 0));
    QByteArray segment("\xff\xe1");
    // A JPEG segment's length counts its own two length bytes but not the marker, hence
    // exif.size() + 2, also written high byte first.
    segment.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff));
    segment.append(exif);
    // The first two bytes are the JPEG start-of-image marker; the APP1 segment goes straight after
    // them, ahead of everything the encoder wrote.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// The loader must go by a file's content. A PNG named .jpg, a JPEG named .bmp and a BMP with no
// extension all decode. A text file named .png and an empty file are Undecodable.
TEST(PictureLoader, ReadsPicturesWhateverTheirNameSays)
{
    const QString folder = viewer_test::freshFolder("loader");
    const struct {
        QString path;
        PictureStatus status;
        QSize size;
    } cases[] = {
        {viewer_test::writePicture(folder + "/plain.png", QSize(30, 20)), PictureStatus::Decoded,
         QSize(30, 20)},
        {viewer_test::writePicture(folder + "/png-named.jpg", QSize(31, 21), "png"),
         PictureStatus::Decoded, QSize(31, 21)},
        {viewer_test::writePicture(folder + "/jpeg-named.bmp", QSize(32, 22), "jpg"),
         PictureStatus::Decoded, QSize(32, 22)},
        {viewer_test::writePicture(folder + "/noext", QSize(33, 23), "bmp"),
         PictureStatus::Decoded, QSize(33, 23)},
        {folder + "/missing.png", PictureStatus::Missing, QSize()},
        {viewer_test::writeFile(folder + "/text.png", "just some words"),
         PictureStatus::Undecodable, QSize()},
        {viewer_test::writeFile(folder + "/empty.jpg", ""), PictureStatus::Undecodable, QSize()},
        {viewer_test::writeFile(folder + "/huge.png", viewer_test::pngClaiming(20000, 20000)),
         PictureStatus::TooLarge, QSize(20000, 20000)},
    };
    for (const auto& c : cases) {
        const viewer::Picture picture = viewer::loadPicture(c.path);
        EXPECT_EQ(picture.status, c.status) << qPrintable(c.path);
        // A TooLarge picture still reports the 20000 x 20000 its header claims, though no pixels
        // are decoded; the other failures give an empty QSize.
        EXPECT_EQ(picture.size, c.size) << qPrintable(c.path);
        // In every case an image is present exactly when decoded() holds.
        EXPECT_EQ(picture.image.isNull(), !picture.decoded()) << qPrintable(c.path);
        if (picture.decoded()) {
            EXPECT_EQ(picture.image.size(), c.size) << qPrintable(c.path);
        }
    }
}

TEST(PictureLoader, StandsPhotosUprightAlsoWhenScaled)
{
    // Stored 60 x 40 with its left half red; orientation 6 turns it clockwise, so the red
    // half ends up on top.
    QImage stored(60, 40, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 30; ++x) {
            stored.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    const QString path = viewer_test::writeFile(viewer_test::freshFolder("exif") + "/photo.jpg",
                                                jpegWithOrientation(stored, 6));

    const viewer::Picture full = viewer::loadPicture(path);
    ASSERT_TRUE(full.decoded());
    // Orientation 6 swaps the sides, so the picture stored as 60 x 40 is reported and delivered as
    // 40 x 60.
    EXPECT_EQ(full.size, QSize(40, 60));
    EXPECT_EQ(full.image.size(), QSize(40, 60));
    // Pixel (20, 5) lies near the top, where the red half must land; (20, 55) lies near the
    // bottom, which stays blue.
    EXPECT_GT(qRed(full.image.pixel(20, 5)), 200);
    EXPECT_GT(qBlue(full.image.pixel(20, 55)), 200);

    const viewer::Picture thumb = viewer::loadPicture(path, QSize(20, 20));
    ASSERT_TRUE(thumb.decoded());
    // size keeps the upright full size while image is fitted into 20 x 20: 40 x 60 times 20/60 is
    // 13.3 x 20, which becomes 13 x 20.
    EXPECT_EQ(thumb.size, QSize(40, 60));
    EXPECT_EQ(thumb.image.size(), QSize(13, 20));
}

TEST(PictureLoader, ThumbnailsAreDecodedSmallAndNeverEnlarged)
{
    const QString folder = viewer_test::freshFolder("thumbs");
    const QString big = viewer_test::writePicture(folder + "/big.jpg", QSize(3000, 2000), "jpg");
    const viewer::Picture thumb = viewer::loadPicture(big, QSize(200, 150));
    ASSERT_TRUE(thumb.decoded());
    EXPECT_EQ(thumb.size, QSize(3000, 2000));
    // Fitting 3000 x 2000 into 200 x 150 takes the smaller factor, 200/3000 rather than 150/2000,
    // so 200 x 133.3 becomes 200 x 133.
    EXPECT_EQ(thumb.image.size(), QSize(200, 133));

    const QString small = viewer_test::writePicture(folder + "/small.png", QSize(50, 40));
    // A picture already inside the bound comes back at its own 50 x 40, not scaled up.
    EXPECT_EQ(viewer::loadPicture(small, QSize(200, 150)).image.size(), QSize(50, 40));

    // Over budget even for a thumbnail: the whole picture would be decoded first.
    const QString huge = viewer_test::writeFile(folder + "/huge.png", viewer_test::pngClaiming(17000, 17000));
    EXPECT_EQ(viewer::loadPicture(huge, QSize(200, 150)).status, PictureStatus::TooLarge);
}

TEST(PictureLoader, ErrorPictureIsThere)
{
    EXPECT_FALSE(viewer::errorPicture().isNull());
}

}  // namespace
