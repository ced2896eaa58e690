// Pictures whose headers ask for more pixels than the viewer decodes are refused before any
// pixel is allocated: the page shows the error picture, and the process's peak memory stays
// where it was. Its own program, so nothing else has raised the peak.
#include <sys/resource.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "ViewerFixture.h"
#include "view/ImageItem.h"
#include "view/ImageShowForm.h"

namespace {

// Far less than any refused picture would take: 23,000 x 23,000 is 2 GiB as 32-bit pixels.
constexpr qint64 kAllowedGrowthKiB = 64 * 1024;

// The address space the process may still take: enough to show a refusal that failed (a
// 2 GiB picture, caught by the peak check), too little for a 16 GiB one to take the machine.
constexpr qint64 kAddressSpaceHeadroom = qint64(4) << 30;

void capAddressSpace()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return;
    }
    const qint64 pages = statm.readAll().split(' ').value(0).toLongLong();
    const rlim_t cap = rlim_t(pages * sysconf(_SC_PAGESIZE) + kAddressSpaceHeadroom);
    const rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
}

qint64 peakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A real baseline JPEG whose frame header claims `width` x `height`: its few coded rows are
// followed by the end of the file, which a decoder fills with grey to the claimed size.
QByteArray jpegClaiming(quint16 width, quint16 height)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    view_test::quarteredPicture(64, 64).save(&buffer, "jpg");
    const int frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    if (frame < 0) {
        qFatal("no baseline frame header in the JPEG Qt wrote");
    }
    qToBigEndian(height, jpeg.data() + frame + 5);
    qToBigEndian(width, jpeg.data() + frame + 7);
    return jpeg;
}

// The two-frame fixture with its screen and first frame claiming `width` x `height`.
QByteArray gifClaiming(quint16 width, quint16 height)
{
    QFile file(QStringLiteral(VIEW_TEST_DATA "/two_frames.gif"));
    file.open(QIODevice::ReadOnly);
    QByteArray gif = file.readAll();
    qToLittleEndian(width, gif.data() + 6);
    qToLittleEndian(height, gif.data() + 8);
    const int descriptor = gif.indexOf('\x2c');
    qToLittleEndian(width, gif.data() + descriptor + 5);
    qToLittleEndian(height, gif.data() + descriptor + 7);
    return gif;
}

TEST(HostilePicture, HugeClaimsAreRefusedWithoutTakingMemory)
{
    viewer_test::resetManager();
    const QString folder = viewer_test::freshFolder("hostile");
    auto form = view_test::shownForm();
    // Warm up: a real picture shown once, so the baseline holds what showing costs anyway.
    form->showImage(view_test::addPicture(viewer_test::writePicture(folder + "/warm.png", QSize(800, 600))),
                    true);
    const qint64 baseline = peakMemoryKiB();
    capAddressSpace();

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"huge.jpg", jpegClaiming(65000, 65000)},
        {"large.jpg", jpegClaiming(23000, 23000)},
        {"large.png", viewer_test::pngClaiming(20000, 20000)},
        {"named.png", jpegClaiming(17000, 17000)},
        {"huge.gif", gifClaiming(65000, 65000)},
    };
    for (const auto& c : cases) {
        const QString path = viewer_test::writeFile(folder + "/" + c.name, c.bytes);
        form->showImage(view_test::addPicture(path), true);
        const ImageItem* item = form->currentItem();
        EXPECT_EQ(item->content(), ImageItem::Content::ErrorPicture) << c.name;
        EXPECT_TRUE(item->isBad()) << c.name;
        form->slot_rotate(true);
        EXPECT_TRUE(form->slot_save(true)) << c.name;
        EXPECT_EQ(view_test::fileBytes(path), c.bytes) << c.name << " was written over";
    }
    EXPECT_LT(peakMemoryKiB() - baseline, kAllowedGrowthKiB);
    QDir(folder).removeRecursively();
}

}  // namespace
