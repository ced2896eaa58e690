// The picture page measured against its baselines, side by side in one run:
//   open to first paint of a 24-megapixel JPEG   vs  QImageReader::read() of the same file
//   a shown picture shown again (cache hit)      vs  the 16 ms of one frame at 60 Hz
//   one zoom step with its repaint               vs  the same 16 ms
//   peak memory over 40 different 24 MP pictures vs  the cache budget plus one picture
//   Right key to the paint of the next 24 MP picture of a folder, through the main window,
//     its neighbours decoded ahead                vs  the same 16 ms
//   3,000 photos dropped on the main window: the longest the event loop stalls from the drop
//     on, while the rows are added and their thumbnails load (a 1 ms timer probe)
//                                                vs  50 ms; peak memory and the unseen rows
//                                                    still holding a thumbnail reported
//   Right key in a folder of 20,000 pictures, from its first picture and towards its last:
//     to the next picture's paint, and the processor time the step costs until idle
//                                                vs  the same in a folder of 20
// Rounds of subject and baseline are interleaved, so a busy machine slows both alike; the
// medians are compared. Usage: viewer_bench [rounds] [--no-open] [--no-peak] [--no-walk]
// [--no-drop] [--no-folder]. The memory runs (viewer_bench peak <folder>, viewer_bench drop
// <folder>) are children of the main run, so each peak is its own.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include "app/Resources.h"
#include "forms/CenterForm.h"
#include "forms/ImageListItemForm.h"
#include "forms/ListForm.h"
#include "forms/MainWindow.h"
#include "model/ImgBrowserMgr.h"
#include "view/GraphicsView.h"
#include "view/ImageShowForm.h"
#include "view/ImageItem.h"
#include "view/ImageWidget.h"
#include "view/ItemCache.h"
#include "picture/PictureShelf.h"

namespace {

const QSize kPhotoSize(6000, 4000);  // 24 megapixels
const QSize kWindowSize(1122, 628);
constexpr int kPeakPictures = 40;
constexpr double kFrameMs = 16.0;
constexpr double kOpenGoal = 1.2;
constexpr int kWalkSteps = 6;
constexpr int kDropped = 3000;
const QSize kDroppedSize(4000, 3000);  // a 12-megapixel phone photo
constexpr int kDroppedDistinct = 10;
constexpr double kStallGoalMs = 50.0;
constexpr int kSettleTimeoutMs = 15000;
constexpr int kLargeFolder = 20000;
constexpr int kSmallFolder = 20;
const QSize kFolderPictureSize(1600, 1200);  // 2 MP, decoded when shown
constexpr int kFolderSteps = 5;
// Time left after each step for whatever the step set going (neighbours, timers) to finish.
constexpr int kIdleAfterStepMs = 300;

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

bool runUntil(const std::function<bool()>& done, int timeoutMs);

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

// Show `id` and draw the view once its first pixels are there, as the first paint a person
// sees. Fitted is the dearer paint: the whole picture is drawn scaled down.
void showAndPaint(ImageShowForm* page, int id)
{
    page->showImage(id, true);
    runUntil([page] { return !page->currentItem()->pixmap().isNull(); }, 10000);
    page->view()->grab();
}

// Show `id` once it is there whole, as when it was decoded ahead or shown before.
void showWhole(ImageShowForm* page, int id)
{
    page->showImage(id, true);
    page->currentItem()->ensureFullResolution();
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
    std::printf("open to first paint  %8.1f ms   QImageReader::read %8.1f ms   ratio %.2fx  (aim: at most %.1fx)\n",
                median(opened), median(reader), ratio, kOpenGoal);
}

void measureShownAgainAndZoom(const QString& photo, int rounds)
{
    auto page = pageOnScreen();
    const int first = addPicture(photo);
    const int second = addPicture(photo);
    showWhole(page.get(), first);
    showWhole(page.get(), second);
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
    std::printf("shown again (cache)  %8.1f ms   (show %.1f + paint %.1f)   (aim: at most %.0f ms)\n",
                median(again), median(againStep), median(againPaint), kFrameMs);
    std::printf("zoom step + repaint  %8.1f ms   (zoom %.1f + paint %.1f)   (aim: at most %.0f ms)\n",
                median(zoom), median(zoomStep), median(zoomPaint), kFrameMs);
}

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3
           + usage.ru_stime.tv_usec / 1e3;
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
    std::printf("peak over %d pictures  +%lld MiB   (aim: at most the budget %lld + one picture %lld = %lld MiB)\n",
                int(pictures.size()), grown, budget, picture, budget + picture);
    return 0;
}

void forgetPictures()
{
    img::ImgBrowserMgr* manager = img::ImgBrowserMgr::instance();
    while (!manager->isEmpty()) {
        manager->removeImage(manager->records().begin()->first);
    }
}

// Runs the event loop until `done` or `timeoutMs`; whether it was done.
bool runUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

// Sets `painted` whenever the watched widget paints.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted = true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The Right key through the real main window, each step after its neighbours are decoded.
void measureWalk(const QString& photo, const QString& folder, int rounds)
{
    QDir().mkpath(folder);
    const int pictures = kWalkSteps + 2;
    for (int i = 0; i < pictures; ++i) {
        QFile::copy(photo, QString("%1/walk-%2.jpg").arg(folder).arg(i, 2, 10, QChar('0')));
    }
    std::vector<double> steps;
    int missed = 0;
    for (int round = 0; round < std::max(1, rounds / 3); ++round) {
        forgetPictures();
        MainWindow window;
        window.show();
        window.open(folder + "/walk-00.jpg");
        ImageShowForm* page = window.centerForm()->imageShowForm();
        viewer::PictureShelf* shelf = viewer::PictureShelf::instance();
        PaintWatch watch;
        page->view()->viewport()->installEventFilter(&watch);
        const auto settled = [&] {
            return page->currentItem() && page->currentItem()->hasFullResolution() && shelf->comingBytes() == 0;
        };
        for (int step = 0; step < kWalkSteps; ++step) {
            if (!runUntil(settled, kSettleTimeoutMs)) {
                ++missed;
                break;
            }
            const QString before = page->currentItem()->sourcePath();
            // To the window, which handles the walking keys (offscreen, no widget has the focus
            // a person's click would give).
            QWidget* target = &window;
            watch.painted = false;
            QElapsedTimer timer;
            timer.start();
            QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
            QApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier));
            const bool shown = runUntil([&] { return watch.painted && page->currentItem()->sourcePath() != before; }, 5000);
            if (shown) {
                steps.push_back(timer.nsecsElapsed() / 1e6);
            } else {
                ++missed;
            }
        }
    }
    const double ms = steps.empty() ? -1 : median(steps);
    std::printf("Right key to next paint %6.1f ms   (24 MP neighbour decoded ahead, %zu steps%s)   (aim: at most %.0f ms)\n",
                ms, steps.size(), missed ? ", some timed out" : "", kFrameMs);
}

struct FolderSteps {
    std::vector<double> toPaint;  // key to the next picture's paint, ms
    std::vector<double> cpu;      // processor time from the key until idle, ms
};

// kFolderSteps presses of Right through the main window in `folder`, from `first` on.
FolderSteps walkFolder(const QString& folder, const QString& first)
{
    forgetPictures();
    FolderSteps measured;
    MainWindow window;
    window.show();
    window.open(folder + "/" + first);
    ImageShowForm* page = window.centerForm()->imageShowForm();
    PaintWatch watch;
    page->view()->viewport()->installEventFilter(&watch);
    runUntil([] { return false; }, kIdleAfterStepMs);
    for (int step = 0; step < kFolderSteps; ++step) {
        const QString before = page->currentItem() ? page->currentItem()->sourcePath() : QString();
        watch.painted = false;
        const double cpuBefore = cpuMs();
        QElapsedTimer timer;
        timer.start();
        QApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
        QApplication::postEvent(&window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier));
        if (runUntil([&] { return watch.painted && page->currentItem()->sourcePath() != before; }, 5000)) {
            measured.toPaint.push_back(timer.nsecsElapsed() / 1e6);
        }
        runUntil([] { return false; }, kIdleAfterStepMs);
        // The idle wait's own processor time is a few wake-ups, alike in both folders.
        measured.cpu.push_back(cpuMs() - cpuBefore);
    }
    return measured;
}

QString folderName(int index)
{
    return QString("picture-%1.jpg").arg(index, 5, 10, QChar('0'));
}

void makePictureFolder(const QString& folder, const QString& picture, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        // Links to one file: the folder's size is what is measured, not the disk.
        QFile::link(picture, folder + "/" + folderName(i));
    }
}

// Right from the start of a folder and towards its end, 20,000 pictures beside 20.
void compareFolderSizes(const QString& root, int rounds)
{
    const QString picture = root + "/folder-picture.jpeg";
    photoLike(kFolderPictureSize).save(picture, "jpg", 90);
    makePictureFolder(root + "/small", picture, kSmallFolder);
    makePictureFolder(root + "/large", picture, kLargeFolder);
    std::map<QString, FolderSteps> runs;
    for (int round = 0; round < std::max(1, rounds / 3); ++round) {
        for (const auto& [name, folder, count] : {std::tuple{"20 at start", "small", kSmallFolder},
                                                  std::tuple{"20,000 at start", "large", kLargeFolder},
                                                  std::tuple{"20 at end", "small", kSmallFolder},
                                                  std::tuple{"20,000 at end", "large", kLargeFolder}}) {
            const bool atEnd = QString(name).endsWith("end");
            const QString first = folderName(atEnd ? count - 1 - kFolderSteps : 0);
            const FolderSteps steps = walkFolder(root + "/" + folder, first);
            FolderSteps& all = runs[name];
            all.toPaint.insert(all.toPaint.end(), steps.toPaint.begin(), steps.toPaint.end());
            all.cpu.insert(all.cpu.end(), steps.cpu.begin(), steps.cpu.end());
        }
    }
    const auto medianOr = [](const std::vector<double>& values) { return values.empty() ? -1.0 : median(values); };
    for (const char* where : {"start", "end"}) {
        const FolderSteps& small = runs[QString("20 at ") + where];
        const FolderSteps& large = runs[QString("20,000 at ") + where];
        std::printf("Right in a folder, %-5s  to paint: 20,000 %6.1f ms, 20 %6.1f ms (%.2fx);  processor until "
                    "idle: 20,000 %6.1f ms, 20 %6.1f ms (%.2fx)   aim: 1x or less\n",
                    where, medianOr(large.toPaint), medianOr(small.toPaint),
                    medianOr(large.toPaint) / medianOr(small.toPaint), medianOr(large.cpu), medianOr(small.cpu),
                    medianOr(large.cpu) / medianOr(small.cpu));
    }
}

// The drop run: 3,000 photos dropped on the main window, the list scrolled through as a person
// would, while a 1 ms timer measures how long the event loop ever goes without turning.
int dropRun(const QString& folder)
{
    MainWindow window;
    window.show();
    QApplication::processEvents();
    const qint64 before = peakMiB();
    const QStringList names = QDir(folder).entryList({"*.jpg"}, QDir::Files, QDir::Name);
    QList<QUrl> urls;
    for (const QString& name : names) {
        urls << QUrl::fromLocalFile(folder + "/" + name);
    }
    QListWidget* list = window.listForm()->findChild<QListWidget*>("listWidget_image");

    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    double longest = 0;
    bool dropped = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double gap = (now - lastTick) / 1e6;
        lastTick = now;
        if (dropped) {
            longest = std::max(longest, gap);
        }
    });
    probe.start(1);
    QApplication::processEvents();
    // The drop, from the event loop: the stall it causes counts with the rest.
    QElapsedTimer adding;
    QTimer::singleShot(0, [&] {
        QMimeData data;
        data.setUrls(urls);
        CenterForm* centre = window.centerForm();
        QDragEnterEvent enter(QPoint(centre->width() / 2, centre->height() / 2), Qt::CopyAction, &data,
                              Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(centre, &enter);
        QDropEvent drop(QPointF(centre->width() / 2, centre->height() / 2), Qt::CopyAction, &data,
                        Qt::LeftButton, Qt::NoModifier);
        lastTick = clock.nsecsElapsed();
        dropped = true;
        adding.start();
        QApplication::sendEvent(centre, &drop);
    });
    runUntil([&] { return list->count() >= names.size(); }, 60000);
    const double addingMs = adding.nsecsElapsed() / 1e6;
    // The layout of the last rows and the selection that follows them belong to the adding.
    runUntil([] { return false; }, 300);
    const double longestAdding = longest;

    // Scrolled through the list as a person skimming it would: a page at a time, jumping ahead
    // so that about 30 places are seen, each place's thumbnails loading meanwhile.
    QScrollBar* bar = list->verticalScrollBar();
    const int startedBefore = viewer::DecodeQueue::instance()->startedCount();
    const auto thumbOf = [&](int row) -> ImageWidget* {
        auto* form = qobject_cast<ImageListItemForm*>(list->itemWidget(list->item(row)));
        return form ? form->findChild<ImageWidget*>("widget_image") : nullptr;
    };
    const auto seen = [&](int row) {
        return list->visualItemRect(list->item(row)).intersects(list->viewport()->rect());
    };
    // Rows scrolled out of the viewport are never drawn, so never decoded.
    const auto visibleLoading = [&] {
        for (int row = 0; row < list->count(); ++row) {
            ImageWidget* thumb = seen(row) ? thumbOf(row) : nullptr;
            if (thumb && thumb->isLoading()) {
                return true;
            }
        }
        return false;
    };
    const int jump = std::max(bar->pageStep(), bar->maximum() / 30);
    double longestScroll = 0;
    while (true) {
        runUntil([&] { return !visibleLoading(); }, 10000);
        runUntil([] { return false; }, 200);
        if (bar->value() >= bar->maximum()) {
            break;
        }
        // The scroll itself, as a person's wheel would cause it, is the list's own work: timed
        // apart, and left out of the stalls the thumbnails may cause.
        QElapsedTimer scroll;
        scroll.start();
        bar->setValue(bar->value() + jump);
        longestScroll = std::max(longestScroll, scroll.nsecsElapsed() / 1e6);
        lastTick = clock.nsecsElapsed();
    }
    probe.stop();
    int unseenHolding = 0;
    for (int row = 0; row < list->count(); ++row) {
        ImageWidget* thumb = seen(row) ? nullptr : thumbOf(row);
        unseenHolding += thumb && thumb->heldBytes() > 0 ? 1 : 0;
    }
    const qint64 grown = peakMiB() - before;
    std::printf("drop of %d photos      rows added in %.0f ms, longest stall meanwhile %6.1f ms; longest stall "
                "from the drop until %d thumbnails loaded %6.1f ms   aim: 50 ms or less\n"
                "                        a scroll step %.1f ms; peak +%lld MiB; unseen rows holding a thumbnail: %d "
                "of %d\n",
                int(names.size()), addingMs, longestAdding,
                viewer::DecodeQueue::instance()->startedCount() - startedBefore, longest, longestScroll, grown,
                unseenHolding, list->count());
    return 0;
}

void compareDrop(const QString& folder)
{
    QDir().mkpath(folder);
    for (int i = 0; i < kDroppedDistinct; ++i) {
        const QString source = QString("%1/source-%2.jpeg").arg(folder).arg(i);
        photoLike(kDroppedSize).save(source, "jpg", 90);
        for (int copy = i; copy < kDropped; copy += kDroppedDistinct) {
            QFile::link(source, QString("%1/photo-%2.jpg").arg(folder).arg(copy, 4, 10, QChar('0')));
        }
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"drop", folder});
    child.waitForFinished(-1);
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

// Times every event the loop delivers, so a stall can be told where it came from.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    struct Slowest {
        double ms = 0;
        QString what;
    };
    std::vector<Slowest> slowest;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (depth_ > 0) {
            return QApplication::notify(receiver, event);
        }
        ++depth_;
        QElapsedTimer timer;
        timer.start();
        const int type = event->type();
        const QString what = QString("%1 to %2 %3").arg(type).arg(receiver->metaObject()->className(), receiver->objectName());
        const bool result = QApplication::notify(receiver, event);
        --depth_;
        const double ms = timer.nsecsElapsed() / 1e6;
        if (ms > 20) {
            slowest.push_back({ms, what});
        }
        return result;
    }

private:
    int depth_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TimedApplication app(argc, argv);
    viewer::initResources();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // lines in order with the memory child's
    const QStringList args = app.arguments();
    if (args.value(1) == "peak") {
        return peakRun(args.value(2));
    }
    if (args.value(1) == "drop") {
        const int result = dropRun(args.value(2));
        for (const auto& slow : app.slowest) {
            std::printf("   event over 20 ms: %6.1f ms  %s\n", slow.ms, qPrintable(slow.what));
        }
        return result;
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
    if (!args.contains("--no-walk")) {
        measureWalk(photo, folder.filePath("walk"), rounds);
    }
    if (!args.contains("--no-folder")) {
        compareFolderSizes(folder.path(), rounds);
    }
    if (!args.contains("--no-drop")) {
        compareDrop(folder.filePath("drop"));
    }
    if (args.contains("--no-peak")) {
        return 0;
    }
    QDir(folder.path()).mkdir("many");
    comparePeak(photo, folder.filePath("many"));
    return 0;
}
