// Pictures decoded ahead and in steps: the quick first paint giving way to the whole picture,
// full resolution whenever every pixel counts, neighbours preloaded within the memory budget
// and called off by fast walking, and colours shown in sRGB but saved as the file holds them.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include <QColorSpace>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "ViewerFixture.h"
#include "model/ImgBrowserMgr.h"
#include "picture/DecodeQueue.h"
#include "view/ImageItem.h"
#include "view/ImageShowForm.h"
#include "picture/PictureLoader.h"
#include "picture/PictureShelf.h"

using view_test::addPicture;
using view_test::BoxAnswers;
using view_test::shownForm;

namespace {

constexpr int kLongWaitMs = 15000;

class DecodeTest : public ::testing::Test {
protected:
    void SetUp() override { viewer_test::resetManager(); }
    void TearDown() override
    {
        viewer_test::resetManager();
        QDir(folder_).removeRecursively();
    }

    // A JPEG large enough to be decoded on a worker thread.
    QString largeJpeg(const QString& name, const QSize& size)
    {
        const QString path = folder_ + "/" + name;
        if (!view_test::quarteredPicture(size.width(), size.height()).save(path, "jpg", 90)) {
            qFatal("cannot write %s", qPrintable(path));
        }
        return path;
    }

    QString copyOf(const QString& source, const QString& name)
    {
        const QString path = folder_ + "/" + name;
        QFile::copy(source, path);
        return path;
    }

    QString folder_ = viewer_test::freshFolder("decode");
};

// What a plain full decode of the file gives, as 32-bit pixels.
QImage fullDecode(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

QImage rgb32(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// Runs the event loop in small steps until `done` holds; false after the long wait.
template <typename Condition>
bool spinUntil(Condition done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kLongWaitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(200);
    }
    return true;
}

TEST_F(DecodeTest, ADecodeCalledOffPartWayNeverPassesForTheWholePicture)
{
    const QString path = largeJpeg("large.jpg", QSize(6000, 4000));
    const QImage whole = fullDecode(path);
    for (const int afterMs : {5, 20, 60}) {
        std::atomic_bool cancelled{false};
        viewer::PictureRequest request;
        request.cancelled = &cancelled;
        std::thread caller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            cancelled = true;
        });
        const viewer::Picture picture = viewer::loadPicture(path, request);
        caller.join();
        // Finished before the call: then it is the whole picture, never one padded with grey.
        if (picture.status != viewer::PictureStatus::Cancelled) {
            ASSERT_TRUE(picture.decoded()) << afterMs;
            EXPECT_EQ(rgb32(picture.image), whole) << afterMs;
        }
    }
}

TEST_F(DecodeTest, TheReducedFirstPaintGivesWayToTheWholePictureInPlace)
{
    // 24 megapixels in a small window: the first paint is decoded at an eighth of each side.
    const QString path = largeJpeg("large.jpg", QSize(6000, 4000));
    auto form = shownForm(400, 300);
    form->showImage(addPicture(path), true);
    ImageItem* item = form->currentItem();
    ASSERT_TRUE(item->isLoading());
    // The header alone places the picture: its whole size, fitted to the window.
    EXPECT_EQ(item->boundingRect().size(), QSizeF(6000, 4000));
    const QRectF placed = item->sceneBoundingRect();

    ASSERT_TRUE(spinUntil([&] { return !item->pixmap().isNull(); }));
    EXPECT_FALSE(item->hasFullResolution()) << "the whole picture came before any first paint";
    EXPECT_LT(item->pixmap().width(), 6000);
    EXPECT_GE(item->pixmap().width(), int(6000 * item->scale()));
    EXPECT_EQ(item->sceneBoundingRect(), placed);

    ASSERT_TRUE(spinUntil([&] { return item->hasFullResolution(); }));
    EXPECT_FALSE(item->isLoading());
    EXPECT_EQ(item->sceneBoundingRect(), placed);
    EXPECT_EQ(rgb32(item->pixmap().toImage()), fullDecode(path));
}

TEST_F(DecodeTest, EveryPixelIsThereForOriginalSizeZoomAndSaveRightAfterOpening)
{
    const QString source = largeJpeg("source.jpg", QSize(2400, 1600));
    const QImage whole = fullDecode(source);
    const QString savedAs = folder_ + "/saved.png";
    // Original size and zoom show every pixel; save as writes them all, read from the file.
    const struct {
        const char* name;
        void (*act)(ImageShowForm&, const QString& target);
        bool showsEveryPixel;
    } cases[] = {
        {"original size", [](ImageShowForm& form, const QString&) { form.slot_srcSize(false); }, true},
        {"zoom", [](ImageShowForm& form, const QString&) { form.slot_zoom(true); }, true},
        {"save as", [](ImageShowForm& form, const QString& target) { form.slot_saveAs(target); }, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A file of its own each time, so no decode of an earlier case is at hand.
        const QString path = copyOf(source, QString("open%1.jpg").arg(n++));
        auto form = shownForm(800, 600);
        form->showImage(addPicture(path), true);
        ImageItem* item = form->currentItem();
        ASSERT_TRUE(item->isLoading()) << c.name;
        BoxAnswers boxes;
        c.act(*form, savedAs);
        if (c.showsEveryPixel) {
            EXPECT_TRUE(item->hasFullResolution()) << c.name;
            EXPECT_EQ(item->pixmap().size(), QSize(2400, 1600)) << c.name;
        }
    }
    EXPECT_EQ(rgb32(QImage(savedAs)), whole);
}

TEST_F(DecodeTest, NeighboursArePreloadedOnlyWithinTheBudgetAndShownFromMemory)
{
    // 1800 x 1200 is decoded on a worker; four bytes a pixel.
    const QSize size(1800, 1200);
    const qint64 pictureBytes = qint64(size.width()) * size.height() * 4;
    const QString source = largeJpeg("source.jpg", size);
    const struct {
        double budgetInPictures;
        int neighbours;
    } cases[] = {{1.5, 0}, {2.5, 1}, {3.5, 2}};
    int n = 0;
    for (const auto& c : cases) {
        viewer_test::resetManager();
        const int previous = addPicture(copyOf(source, QString("%1a.jpg").arg(n)));
        const int shown = addPicture(copyOf(source, QString("%1b.jpg").arg(n)));
        const int next = addPicture(copyOf(source, QString("%1c.jpg").arg(n)));
        ++n;
        auto form = shownForm(800, 600);
        const qint64 budget = qint64(c.budgetInPictures * pictureBytes);
        form->itemCache().setBudget(budget);

        // Sampled all along, as the preloads start and land.
        qint64 mostHeld = 0;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout,
                         [&] { mostHeld = std::max(mostHeld, form->itemCache().heldBytes()); });
        probe.start(1);
        form->showImage(shown, true);
        ASSERT_TRUE(spinUntil([&] { return form->currentItem()->hasFullResolution(); }));
        viewer::PictureShelf* shelf = viewer::PictureShelf::instance();
        QTest::qWait(100);  // the preloads start once the picture is painted
        ASSERT_TRUE(spinUntil([&] { return shelf->comingBytes() == 0; }));
        probe.stop();
        EXPECT_LE(mostHeld, budget) << c.budgetInPictures;

        const QString paths[] = {img::ImgBrowserMgr::instance()->record(previous)->path(),
                                 img::ImgBrowserMgr::instance()->record(next)->path()};
        const int preloaded = int(std::count_if(std::begin(paths), std::end(paths),
                                                [&](const QString& p) { return shelf->has(p); }));
        EXPECT_EQ(preloaded, c.neighbours) << c.budgetInPictures;
        if (preloaded > 0) {
            const int id = shelf->has(paths[1]) ? next : previous;
            form->showImage(id, true);
            EXPECT_TRUE(form->currentItem()->hasFullResolution()) << "a preloaded neighbour is decoded again";
        }
    }
}

TEST_F(DecodeTest, FastWalkingCallsOffWhatIsNoLongerWanted)
{
    // 12 megapixels: each picture takes longer to decode than a key repeat lasts.
    const QString source = largeJpeg("source.jpg", QSize(4000, 3000));
    const int pictures = 30;
    for (int i = 0; i < pictures; ++i) {
        copyOf(source, QString("walk%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    }
    QFile::remove(source);
    auto form = shownForm(800, 600);
    form->showImage(addPicture(folder_ + "/walk00.jpg"), true);
    ASSERT_TRUE(spinUntil([&] { return form->currentItem()->hasFullResolution(); }));
    QTest::qWait(100);
    ASSERT_TRUE(spinUntil([&] { return viewer::PictureShelf::instance()->comingBytes() == 0; }));

    viewer::DecodeQueue* queue = viewer::DecodeQueue::instance();
    const int startedBefore = queue->startedCount();
    for (int i = 0; i < pictures; ++i) {
        form->slot_rightNext();
        QCoreApplication::processEvents();
    }
    const int startedWalking = queue->startedCount() - startedBefore;
    const int waiting = queue->waitingCount();
    const int startedAfterWalk = queue->startedCount();
    const int completedAfterWalk = queue->completedCount();
    ASSERT_TRUE(spinUntil([&] { return form->currentItem()->hasFullResolution(); }));
    QTest::qWait(100);
    ASSERT_TRUE(spinUntil([&] { return viewer::PictureShelf::instance()->comingBytes() == 0; }));
    const int startedLater = queue->startedCount() - startedAfterWalk;
    const int completedLater = queue->completedCount() - completedAfterWalk;
    std::cout << "walked " << pictures << ": " << startedWalking << " decodes started on the way, "
              << waiting << " waiting at the end, then " << startedLater << " started and "
              << completedLater << " completed" << std::endl;

    // On the way, each picture's whole and its first paint at most: no neighbour starts.
    EXPECT_LE(startedWalking, 2 * pictures + 2);
    // Nothing is left queued behind the walk: what comes after is the shown picture, its first
    // paint and its two neighbours.
    EXPECT_LE(waiting, 4);
    EXPECT_LE(startedLater, 4);
    EXPECT_LE(completedLater, 5);
    EXPECT_EQ(form->currentItem()->sourcePath(), folder_ + "/walk00.jpg");  // wrapped round
}

TEST_F(DecodeTest, TaggedColoursAreShownInSrgbAndSavedAsTheFileHoldsThem)
{
    // A warm red inside Display P3 that an sRGB screen shows differently.
    const QColor stored(200, 60, 30);
    const struct {
        const char* name;
        const char* format;
        QSize size;
    } cases[] = {
        {"small PNG", "png", {64, 48}},
        {"JPEG decoded on a worker", "jpg", {1800, 1200}},
    };
    for (const auto& c : cases) {
        QImage picture(c.size, QImage::Format_RGB32);
        picture.fill(stored);
        picture.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        const QString path = folder_ + "/p3." + c.format;
        ASSERT_TRUE(picture.save(path, c.format, 95)) << c.name;
        const QImage asStored = QImage(path);
        ASSERT_EQ(asStored.colorSpace(), QColorSpace(QColorSpace::DisplayP3)) << c.name << ": profile not written";
        const QPoint centre(c.size.width() / 2, c.size.height() / 2);
        const QRgb expected = rgb32(asStored).convertedToColorSpace(QColorSpace::SRgb).pixel(centre);
        ASSERT_NE(expected, rgb32(asStored).pixel(centre)) << c.name;

        auto form = shownForm(800, 600);
        form->showImage(addPicture(path), true);
        ImageItem* item = form->currentItem();
        ASSERT_TRUE(spinUntil([&] { return item->hasFullResolution(); })) << c.name;
        EXPECT_EQ(item->pixmap().toImage().pixel(centre), expected) << c.name;

        const QString target = folder_ + "/saved-" + c.format + ".png";
        BoxAnswers boxes;
        form->slot_saveAs(target);
        const QImage saved(target);
        EXPECT_EQ(saved.colorSpace(), QColorSpace(QColorSpace::DisplayP3)) << c.name;
        EXPECT_EQ(rgb32(saved), rgb32(asStored)) << c.name;
    }
}

}  // namespace
