// The picture page measured against its baselines, side by side in one run:
//   open to first paint of a 24-megapixel JPEG   vs  QImageReader::read() of the same file
//   a shown picture shown again (cache hit)      vs  the 16 ms of one frame at 60 Hz
//   one zoom step with its repaint               vs  the same 16 ms
//   peak memory over 40 different 24 MP pictures vs  the cache budget plus one picture
// Rounds of subject and baseline are interleaved, so a busy machine slows both alike; the
// medians are compared. Usage: viewer_bench [rounds]   (viewer_bench peak <folder> is the
// memory run, which the main run starts as a child so its peak is its own.)
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include "app/Resources.h"
#include "model/ImgBrowserMgr.h"
#include "view/GraphicsView.h"
#include "view/ImageShowForm.h"
#include "view/ItemCache.h"

namespace {

const QSize kPhotoSize(6000, 4000);  // 24 megapixels
const QSize kWindowSize(1122, 628);
constexpr int kPeakPictures = 40;
constexpr double kFrameMs = 16.0;
constexpr double kOpenGoal = 1.2;

// Something like a photo: smooth light with fine grain, so the JPEG decodes as one would.
QImage photoLike(const QSize& size)
{
    QImage photo(size, QImage::Format_RGB32);
    std::mt19937 random(1);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int grain = int(random() % 24);
            line[x] = qRgb((x * 255 / size.width() + grain) % 256, (y * 255 / size.height() + grain) % 256,
                           (128 + grain) % 256);
        }
    }
    QPainter painter(&photo);
    painter.setBrush(QColor(240, 200, 40));
    painter.drawEllipse(QRect(size.width() / 3, size.height() / 4, size.width() / 4, size.width() / 4));
    return photo;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double timedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

int addPicture(const QString& path)
{
    img::ImgBrowserMgr::instance()->addImages({path});
    return img::ImgBrowserMgr::instance()->records().rbegin()->first;
}

std::unique_ptr<ImageShowForm> pageOnScreen()
{
    auto page = std::make_unique<ImageShowForm>();
    page->resize(kWindowSize);
    page->show();
    QApplication::processEvents();
    return page;
}

// Show `id` and draw the view once, as the first paint a person sees. Fitted is the dearer
// paint: the whole picture is drawn scaled down.
void showAndPaint(ImageShowForm* page, int id)
{
    page->showImage(id, true);
    page->view()->grab();
}

void compareOpening(const QString& photo, int rounds)
{
    auto page = pageOnScreen();
    std::vector<double> reader;
    std::vector<double> opened;
    for (int round = 0; round < rounds; ++round) {
        reader.push_back(timedMs([&] {
            QImage image;
            QImageReader(photo).read(&image);
        }));
        const int id = addPicture(photo);  // a new id: decoded afresh
        opened.push_back(timedMs([&] { showAndPaint(page.get(), id); }));
        page->slot_delete();
    }
    const double ratio = median(opened) / median(reader);
    std::printf("open to first paint  %8.1f ms   QImageReader::read %8.1f ms   ratio %.2fx  (goal <= %.1fx) %s\n",
                median(opened), median(reader), ratio, kOpenGoal, ratio <= kOpenGoal ? "met" : "MISSED");
}

void measureShownAgainAndZoom(const QString& photo, int rounds)
{
    auto page = pageOnScreen();
    const int first = addPicture(photo);
    const int second = addPicture(photo);
    showAndPaint(page.get(), first);
    showAndPaint(page.get(), second);
    // Each step and its paint are timed apart too, to show where the time goes.
    std::vector<double> again, againStep, againPaint;
    for (int round = 0; round < rounds * 2; ++round) {
        const double step = timedMs([&] { page->showImage(round % 2 ? second : first, true); });
        const double paint = timedMs([&] { page->view()->grab(); });
        againStep.push_back(step);
        againPaint.push_back(paint);
        again.push_back(step + paint);
    }
    std::vector<double> zoom, zoomStep, zoomPaint;
    for (int round = 0; round < rounds * 2; ++round) {
        const double step = timedMs([&] { page->slot_zoom(round % 4 < 2); });
        const double paint = timedMs([&] { page->view()->grab(); });
        zoomStep.push_back(step);
        zoomPaint.push_back(paint);
        zoom.push_back(step + paint);
    }
    std::printf("shown again (cache)  %8.1f ms   (show %.1f + paint %.1f)   goal <= %.0f ms %s\n",
                median(again), median(againStep), median(againPaint), kFrameMs,
                median(again) <= kFrameMs ? "met" : "MISSED");
    std::printf("zoom step + repaint  %8.1f ms   (zoom %.1f + paint %.1f)   goal <= %.0f ms %s\n",
                median(zoom), median(zoomStep), median(zoomPaint), kFrameMs,
                median(zoom) <= kFrameMs ? "met" : "MISSED");
}

qint64 peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The memory run: 40 different pictures shown one after the other.
int peakRun(const QString& folder)
{
    auto page = pageOnScreen();
    const qint64 before = peakMiB();
    const QStringList pictures = QDir(folder).entryList({"*.jpg"}, QDir::Files, QDir::Name);
    for (const QString& name : pictures) {
        showAndPaint(page.get(), addPicture(folder + "/" + name));
    }
    const qint64 budget = page->itemCache().budget() >> 20;
    const qint64 picture = qint64(kPhotoSize.width()) * kPhotoSize.height() * 4 >> 20;
    const qint64 grown = peakMiB() - before;
    std::printf("peak over %d pictures  +%lld MiB   goal <= budget %lld + one picture %lld = %lld MiB %s\n",
                int(pictures.size()), grown, budget, picture, budget + picture,
                grown <= budget + picture ? "met" : "MISSED");
    return 0;
}

void comparePeak(const QString& photo, const QString& folder)
{
    for (int i = 0; i < kPeakPictures; ++i) {
        QFile::copy(photo, QString("%1/photo-%2.jpg").arg(folder).arg(i, 2, 10, QChar('0')));
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"peak", folder});
    child.waitForFinished(-1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    viewer::initResources();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // lines in order with the memory child's
    const QStringList args = app.arguments();
    if (args.value(1) == "peak") {
        return peakRun(args.value(2));
    }
    const int rounds = std::max(3, args.value(1).toInt());
    QTemporaryDir folder;
    const QString photo = folder.filePath("photo.jpg");
    photoLike(kPhotoSize).save(photo, "jpg", 90);
    std::printf("24 MP JPEG of %lld KiB, window %dx%d, %d rounds, medians\n",
                QFileInfo(photo).size() >> 10, kWindowSize.width(), kWindowSize.height(), rounds);
    if (!args.contains("--no-open")) {
        compareOpening(photo, rounds);
    }
    measureShownAgainAndZoom(photo, rounds);
    if (args.contains("--no-peak")) {
        return 0;
    }
    QDir(folder.path()).mkdir("many");
    comparePeak(photo, folder.filePath("many"));
    return 0;
}
