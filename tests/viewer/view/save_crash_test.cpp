// A save killed half-way leaves the old file or the new one, never a torn one: a child page
// saves a large picture over its file again and again and is killed at random moments.
#include <csignal>
#include <random>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "ViewerFixture.h"

namespace {

constexpr int kKills = 12;
const QSize kPictureSize(1600, 1000);

// Noise compresses badly, so each save writes megabytes and takes a while.
QImage noisyPicture(const QSize& size)
{
    QImage picture(size, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            line[x] = 0xff000000u | (random() & 0xffffffu);
        }
    }
    return picture;
}

// Whole means: it reads to the end as a picture of one of the expected sizes.
bool isWholePicture(const QString& path)
{
    QImageReader reader(path);
    QImage image;
    if (!reader.read(&image)) {
        return false;
    }
    return image.size() == kPictureSize || image.size() == kPictureSize.transposed();
}

bool endsLikePng(const QByteArray& bytes)
{
    return bytes.endsWith(QByteArray("IEND\xae\x42\x60\x82", 8));
}

TEST(SaveCrash, AKilledSaveLeavesTheOldOrTheNewFile)
{
    const QString folder = viewer_test::freshFolder("crash");
    const QString path = folder + "/photo.jpg";
    ASSERT_TRUE(noisyPicture(kPictureSize).save(path, "jpg", 95));

    std::mt19937 random(20240611);
    int killedWhileSaving = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(SAVE_CHILD_PATH), {path});
        ASSERT_TRUE(child.waitForStarted(10000));
        // Wait for the first save to begin, then let it run for a random while.
        QByteArray output;
        while (!output.contains("saving") && child.waitForReadyRead(20000)) {
            output += child.readAllStandardOutput();
        }
        ASSERT_TRUE(output.contains("saving")) << "the child never started saving";
        const int delayMs = std::uniform_int_distribution<int>(0, 2500)(random);
        child.waitForReadyRead(delayMs);
        QThread::msleep(std::uniform_int_distribution<int>(0, 50)(random));
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));
        output += child.readAllStandardOutput();

        const QList<QByteArray> lines = output.trimmed().split('\n');
        if (lines.last().startsWith("saving")) {
            ++killedWhileSaving;
        }
        EXPECT_FALSE(output.contains("failed")) << output.constData();
        const QByteArray bytes = view_test::fileBytes(path);
        EXPECT_TRUE(isWholePicture(path)) << "kill " << kill << " left a torn file";
        if (bytes.startsWith("\x89PNG")) {
            EXPECT_TRUE(endsLikePng(bytes)) << "kill " << kill;
        }
    }
    // The kills must have hit saves in progress, or nothing was shown.
    EXPECT_GE(killedWhileSaving, kKills / 3);
    QDir(folder).removeRecursively();
}

}  // namespace
