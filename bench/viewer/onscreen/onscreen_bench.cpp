// How fast pictures reach the screen, Pictavo beside its peers, each in its own private X
// server (Xvfb, no window manager), with a plain QImageReader::read() of the same file as the
// yardstick:
//   - process start to picture visible, 24-megapixel JPEG
//   - next picture in a folder of 24 MP JPEGs (Right key to the next picture visible)
//   - process start to picture visible, 2 MP JPEG
//   - Right key to the next 2 MP JPEG of a folder visible
// A picture counts as visible when the centre of the program's window shows its colour: every
// test picture is a grainy photo-like field around one known colour, so any placement, zoom
// or preview of it shows that colour there. The centre is grabbed through shared memory every
// 2 ms. Runs are interleaved (each round starts every program once, in turn), so a busy
// machine slows all alike, and every wait is bounded; medians are compared.
//
//   viewer_onscreen_bench [--rounds N] [--pictures DIR] [--only pictavo,qimgv,feh]
//                         [--look DIR]   (one screenshot per program and scene, no timing)
//                         [--pictavo PATH]  (another build of the viewer, or a stand-in)
//                         [--baseline PATH] (a second build measured beside it, e.g. the one before a change)
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "PrivateScreen.h"

namespace {

using onscreen::nowNs;
using onscreen::PrivateScreen;
using onscreen::Program;
using onscreen::Rgb;

const QSize kLargeSize(6000, 4000);  // 24 megapixels
const QSize kSmallSize(1800, 1200);  // 2 megapixels
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kTolerance = 40;
constexpr int kVisibleTimeoutMs = 20000;
constexpr int kNextTimeoutMs = 10000;
// Time a viewer is left alone after showing a picture, so that preloading can finish.
constexpr int kSettleMs = 2500;
constexpr int kStepsPerRun = 3;
constexpr int kDefaultRounds = 7;
// Pictavo aims at this share of the yardstick for the start to a 24 MP JPEG visible.
constexpr double kOpenAim = 0.7;

// The folder's pictures in name order, far apart in colour, none grey (the viewers' own
// backgrounds are grey or black).
const Rgb kFolderColours[] = {{200, 50, 50},  {50, 170, 60},  {60, 80, 210},  {220, 200, 40},
                              {190, 60, 190}, {40, 190, 200}, {230, 130, 30}, {110, 40, 150}};
const Rgb kLargeColour{210, 90, 40};
const Rgb kSmallColour{40, 120, 200};

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A grainy field around `colour` with gentle waves: decodes like a photo of its size (a file of
// about 9 MB at 24 MP) while showing `colour` wherever it is looked at.
QImage photoLike(const QSize& size, const Rgb& colour)
{
    QImage photo(size, QImage::Format_RGB32);
    std::mt19937 random(uint32_t(colour.r * 65536 + colour.g * 256 + colour.b));
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        const int wave = int(12 * std::sin(y / 97.0));
        for (int x = 0; x < size.width(); ++x) {
            const int shade = wave + int(10 * std::sin(x / 131.0)) + int(random() % 25) - 12;
            line[x] = qRgb(std::clamp(colour.r + shade, 0, 255), std::clamp(colour.g + shade, 0, 255),
                           std::clamp(colour.b + shade, 0, 255));
        }
    }
    return photo;
}

void makePicture(const QString& path, const QSize& size, const Rgb& colour)
{
    if (!QFileInfo::exists(path) && !photoLike(size, colour).save(path, "jpg", 90)) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

double median(std::vector<double> values)
{
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double readMs(const QString& path)
{
    const long long start = nowNs();
    QImage image;
    QImageReader(path).read(&image);
    return (nowNs() - start) / 1e6;
}

std::string find(const char* program)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(program)).toStdString();
}

// One viewer as the harness starts it: its command for a picture, or for a picture within its
// folder, and a private home kept across its runs (settings made by its first run stay, as
// they would for a person).
struct Viewer {
    std::string name;
    std::function<std::vector<std::string>(const std::string& picture, bool walkFolder)> command;
    std::vector<std::string> environment;
};

std::vector<std::string> homeFor(const QString& root, const std::string& name)
{
    const QString home = root + "/home-" + QString::fromStdString(name);
    for (const char* sub : {"", "/config", "/cache", "/data", "/tmp", "/runtime"}) {
        QDir().mkpath(home + sub);
    }
    chmod((home + "/runtime").toLocal8Bit().constData(), 0700);
    const std::string base = home.toStdString();
    return {"HOME=" + base, "XDG_CONFIG_HOME=" + base + "/config", "XDG_CACHE_HOME=" + base + "/cache",
            "XDG_DATA_HOME=" + base + "/data", "TMPDIR=" + base + "/tmp",
            "XDG_RUNTIME_DIR=" + base + "/runtime", "PICTAVO_REGISTRY_DIR=" + base + "/registry",
            "QT_QPA_PLATFORM=xcb", "LANG=C.UTF-8"};
}

// Pictavo's settings before its first run: no help window over the picture, and the frame's
// update check sent to a closed local port instead of the web.
void preparePictavo(const QString& root, const std::string& name)
{
    const QString folder = root + "/home-" + QString::fromStdString(name) + "/config/Pictavo/conf";
    QDir().mkpath(folder);
    QFile conf(folder + "/Admin.conf");
    if (conf.open(QIODevice::WriteOnly)) {
        conf.write("#Bridge Config (#note)\nupdate_host : http://127.0.0.1:9\nfirst_start : nofirst\n");
    }
}

std::vector<Viewer> viewers(const QString& root, const std::string& pictavo, const std::string& baseline,
                            const QStringList& only)
{
    std::vector<Viewer> found;
    const auto wanted = [&](const char* name) { return only.isEmpty() || only.contains(name); };
    // Another build of Pictavo, measured beside this one as "pictavo-baseline".
    for (const auto& [name, program] : {std::pair{std::string("pictavo"), pictavo},
                                        std::pair{std::string("pictavo-baseline"), baseline}}) {
        if (!program.empty() && wanted(name.c_str()) && access(program.c_str(), X_OK) == 0) {
            preparePictavo(root, name);
            found.push_back({name, [program](const std::string& p, bool) {
                                 return std::vector<std::string>{program, p};
                             },
                             homeFor(root, name)});
        }
    }
    const std::string qimgv = find("qimgv");
    if (wanted("qimgv") && !qimgv.empty()) {
        found.push_back({"qimgv", [qimgv](const std::string& p, bool) {
                             return std::vector<std::string>{qimgv, p};
                         },
                         homeFor(root, "qimgv")});
    } else if (wanted("qimgv")) {
        std::printf("qimgv is not installed: left out\n");
    }
    const std::string feh = find("feh");
    if (wanted("feh") && !feh.empty()) {
        // feh walks only the files it is given: the folder, starting at the picture.
        found.push_back({"feh", [feh](const std::string& p, bool walkFolder) {
                             if (!walkFolder) {
                                 return std::vector<std::string>{feh, p};
                             }
                             const std::string folder = QFileInfo(QString::fromStdString(p)).path().toStdString();
                             return std::vector<std::string>{feh, "--start-at", p, folder};
                         },
                         homeFor(root, "feh")});
    } else if (wanted("feh")) {
        std::printf("feh is not installed: left out\n");
    }
    return found;
}

struct Pictures {
    QString large;
    QString small;
    QStringList folder;       // name order, 24 MP
    QStringList smallFolder;  // name order, 2 MP
};

Pictures makePictures(const QString& dir)
{
    QDir().mkpath(dir + "/folder");
    QDir().mkpath(dir + "/small-folder");
    Pictures pictures;
    pictures.large = dir + "/large-24mp.jpg";
    pictures.small = dir + "/small-2mp.jpg";
    makePicture(pictures.large, kLargeSize, kLargeColour);
    makePicture(pictures.small, kSmallSize, kSmallColour);
    int index = 0;
    for (const Rgb& colour : kFolderColours) {
        const QString path = QString("%1/folder/photo-%2.jpg").arg(dir).arg(++index, 2, 10, QChar('0'));
        makePicture(path, kLargeSize, colour);
        pictures.folder << path;
        const QString small = QString("%1/small-folder/photo-%2.jpg").arg(dir).arg(index, 2, 10, QChar('0'));
        makePicture(small, kSmallSize, colour);
        pictures.smallFolder << small;
    }
    return pictures;
}

// Milliseconds from the process start to `colour` at its window's centre; negative on timeout.
double timeToVisible(const Viewer& viewer, const QString& picture, const Rgb& colour)
{
    PrivateScreen screen(kScreenWidth, kScreenHeight);
    std::vector<std::string> environment = viewer.environment;
    environment.push_back("DISPLAY=" + screen.display());
    const long long start = nowNs();
    Program program(viewer.command(picture.toStdString(), false), environment);
    return screen.waitForColour(colour, kTolerance, start, kVisibleTimeoutMs);
}

// Milliseconds from each Right key press to the next picture's colour, the viewer left alone
// for kSettleMs before each press; a timed-out step is left out and counted in `failures`.
std::vector<double> timesToNext(const Viewer& viewer, const QStringList& folder, int* failures)
{
    std::vector<double> times;
    PrivateScreen screen(kScreenWidth, kScreenHeight);
    std::vector<std::string> environment = viewer.environment;
    environment.push_back("DISPLAY=" + screen.display());
    Program program(viewer.command(folder.first().toStdString(), true), environment);
    if (screen.waitForColour(kFolderColours[0], kTolerance, nowNs(), kVisibleTimeoutMs) < 0) {
        ++*failures;
        return times;
    }
    for (int step = 1; step <= kStepsPerRun; ++step) {
        sleepMs(kSettleMs);
        const long long pressed = nowNs();
        screen.pressKey("Right");
        const double ms = screen.waitForColour(kFolderColours[step], kTolerance, pressed, kNextTimeoutMs);
        if (ms < 0) {
            ++*failures;
            return times;
        }
        times.push_back(ms);
    }
    return times;
}

struct Figures {
    std::map<std::string, std::vector<double>> samples;
    std::map<std::string, int> failures;

    void add(const std::string& who, double ms)
    {
        if (ms < 0) {
            ++failures[who];
        } else {
            samples[who].push_back(ms);
        }
    }
    double medianOf(const std::string& who) const
    {
        const auto found = samples.find(who);
        return found == samples.end() ? -1 : median(found->second);
    }
};

void printScene(const char* title, const Figures& figures)
{
    std::printf("\n%s\n", title);
    for (const auto& entry : figures.samples) {
        const std::vector<double>& values = entry.second;
        const auto failed = figures.failures.find(entry.first);
        std::printf("  %-22s median %8.1f ms   min %8.1f   max %8.1f   n %2zu%s\n", entry.first.c_str(),
                    median(values), *std::min_element(values.begin(), values.end()),
                    *std::max_element(values.begin(), values.end()), values.size(),
                    failed == figures.failures.end() ? "" : "   (some runs timed out)");
    }
    for (const auto& entry : figures.failures) {
        if (!figures.samples.count(entry.first)) {
            std::printf("  %-22s every run timed out\n", entry.first.c_str());
        }
    }
}

// Pictavo's median over another's, beside the ratio it aims at.
void ratio(const std::string& what, double ours, double theirs, const char* aim)
{
    if (ours <= 0 || theirs <= 0) {
        std::printf("  %-62s not measured\n", what.c_str());
        return;
    }
    std::printf("  %-62s %5.2fx   (aim: %s)\n", what.c_str(), ours / theirs, aim);
}

void report(const Figures& largeOpen, const Figures& largeNext, const Figures& smallOpen, const Figures& smallNext)
{
    printScene("process start to picture visible, 24 MP JPEG", largeOpen);
    printScene("Right key to the next 24 MP JPEG of the folder visible", largeNext);
    printScene("process start to picture visible, 2 MP JPEG", smallOpen);
    printScene("Right key to the next 2 MP JPEG of the folder visible", smallNext);
    std::printf("\nPictavo's median over the others'\n");
    const double ours = largeOpen.medianOf("pictavo");
    char openAim[32];
    std::snprintf(openAim, sizeof openAim, "%.2fx or less", kOpenAim);
    ratio("start to 24 MP JPEG visible, over the yardstick", ours, largeOpen.medianOf("QImageReader::read"),
          openAim);
    for (const char* peer : {"qimgv", "feh"}) {
        ratio(std::string("start to 24 MP JPEG visible, over ") + peer, ours, largeOpen.medianOf(peer), "below 1");
    }
    ratio("Right key to the next 24 MP JPEG visible, over qimgv", largeNext.medianOf("pictavo"),
          largeNext.medianOf("qimgv"), "1 or less");
    ratio("start to 2 MP JPEG visible, over feh", smallOpen.medianOf("pictavo"), smallOpen.medianOf("feh"),
          "below 1");
    ratio("Right key to the next 2 MP JPEG visible, over qimgv", smallNext.medianOf("pictavo"),
          smallNext.medianOf("qimgv"), "1 or less");
}

// One screenshot per viewer and scene, a few seconds after its start, to see what it shows.
void look(const std::vector<Viewer>& all, const Pictures& pictures, const QString& outDir)
{
    QDir().mkpath(outDir);
    for (const Viewer& viewer : all) {
        for (const auto& scene : {std::make_pair("large", pictures.large), std::make_pair("small", pictures.small)}) {
            PrivateScreen screen(kScreenWidth, kScreenHeight);
            std::vector<std::string> environment = viewer.environment;
            environment.push_back("DISPLAY=" + screen.display());
            Program program(viewer.command(scene.second.toStdString(), false), environment);
            sleepMs(4000);
            const QString shot = QString("%1/%2-%3.png").arg(outDir, QString::fromStdString(viewer.name), scene.first);
            const std::string command = "DISPLAY=" + screen.display() + " import -window root '" + shot.toStdString() + "'";
            if (std::system(command.c_str()) != 0) {
                std::printf("no screenshot of %s\n", viewer.name.c_str());
            }
            Rgb centre;
            if (screen.centreColour(&centre)) {
                std::printf("%s %s: centre %d,%d,%d -> %s\n", viewer.name.c_str(), scene.first, centre.r,
                            centre.g, centre.b, shot.toLocal8Bit().constData());
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
    const auto option = [&](const char* name) {
        const int at = args.indexOf(name);
        return at >= 0 ? args.value(at + 1) : QString();
    };
    // Fewer rounds than the default are for trying the harness out; figures want at least 7.
    const int rounds = option("--rounds").isEmpty() ? kDefaultRounds : std::max(1, option("--rounds").toInt());
    QTemporaryDir scratch;
    const QString pictureDir = option("--pictures").isEmpty() ? scratch.filePath("pictures") : option("--pictures");
    const QStringList only = option("--only").isEmpty() ? QStringList() : option("--only").split(',');
    const QString pictavo = option("--pictavo").isEmpty() ? QString(PICTAVO_BIN_DIR) + "/Pictavo" : option("--pictavo");
    const QString baseline = option("--baseline");

    std::printf("making the pictures in %s\n", pictureDir.toLocal8Bit().constData());
    const Pictures pictures = makePictures(pictureDir);
    const std::vector<Viewer> all = viewers(scratch.path(), pictavo.toStdString(), baseline.toStdString(), only);
    if (!option("--look").isEmpty()) {
        look(all, pictures, option("--look"));
        return 0;
    }
    std::printf("%d rounds; screen %dx%d; 24 MP JPEG of %lld KiB, 2 MP of %lld KiB\n", rounds, kScreenWidth,
                kScreenHeight, QFileInfo(pictures.large).size() >> 10, QFileInfo(pictures.small).size() >> 10);
    // A first start of each, untimed: settings and caches made, libraries in memory.
    for (const Viewer& viewer : all) {
        timeToVisible(viewer, pictures.small, kSmallColour);
    }
    Figures largeOpen, largeNext, smallOpen, smallNext;
    for (int round = 0; round < rounds; ++round) {
        largeOpen.add("QImageReader::read", readMs(pictures.large));
        smallOpen.add("QImageReader::read", readMs(pictures.small));
        for (size_t i = 0; i < all.size(); ++i) {
            // Each round starts with another program, so none always runs first.
            const Viewer& viewer = all[(i + size_t(round)) % all.size()];
            largeOpen.add(viewer.name, timeToVisible(viewer, pictures.large, kLargeColour));
            smallOpen.add(viewer.name, timeToVisible(viewer, pictures.small, kSmallColour));
            int failures = 0;
            for (double ms : timesToNext(viewer, pictures.folder, &failures)) {
                largeNext.add(viewer.name, ms);
            }
            if (failures) {
                largeNext.failures[viewer.name] += failures;
            }
            failures = 0;
            for (double ms : timesToNext(viewer, pictures.smallFolder, &failures)) {
                smallNext.add(viewer.name, ms);
            }
            if (failures) {
                smallNext.failures[viewer.name] += failures;
            }
        }
        std::printf("round %d of %d done\n", round + 1, rounds);
    }
    report(largeOpen, largeNext, smallOpen, smallNext);
    return 0;
}
