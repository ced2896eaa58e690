// viewer_screenshot: shows one scene of the viewer on the display and writes what the screen
// shows to a PNG. Run it through scripts/screenshot, which gives it a virtual display.
//   viewer_screenshot --list
//   viewer_screenshot <scene> <out.png>
//   viewer_screenshot --all <folder>       every scene, as <folder>/<scene>.png
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include "Scenes.h"
#include "bridge/Identity.h"
#include "app/Resources.h"
#include "skin/SkinMgr.h"
#include "tessel/bridge.h"

namespace {

// Long enough for sheets, fonts and pop-ups to settle after the windows are exposed.
constexpr int kSettleMs = 400;

const screenshot::Scene* findScene(const QString& name)
{
    for (const screenshot::Scene& scene : screenshot::scenes()) {
        if (name == QLatin1String(scene.name)) {
            return &scene;
        }
    }
    return nullptr;
}

QRect shownArea()
{
    QRect area;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            area |= window->frameGeometry();
        }
    }
    return area;
}

bool capture(const screenshot::Scene& scene, const QString& folder, const QString& out)
{
    bool written = false;
    {
        screenshot::Stage stage(folder);
        scene.build(stage);
        for (const auto& window : stage.windows()) {
            window->show();
            screenshot::waitShown(window.get());
        }
        QTest::qWait(kSettleMs);
        const QRect area = shownArea();
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
            0, area.x(), area.y(), area.width(), area.height());
        written = !area.isEmpty() && shot.save(out, "png");
    }
    QTest::qWait(50);  // let the scene's windows go before the next one
    if (!written) {
        std::fprintf(stderr, "viewer_screenshot: could not write %s\n", qUtf8Printable(out));
    }
    return written;
}

int usage()
{
    std::fprintf(stderr, "usage: viewer_screenshot --list | <scene> <out.png> | --all <folder>\n");
    return 2;
}

int run(const QStringList& args, const QString& workFolder)
{
    if (args.size() == 2 && args[1] == "--list") {
        for (const screenshot::Scene& scene : screenshot::scenes()) {
            std::printf("%-22s %s\n", scene.name, scene.description);
        }
        return 0;
    }
    if (args.size() != 3) {
        return usage();
    }
    if (args[1] == "--all") {
        QDir().mkpath(args[2]);
        bool all = true;
        for (const screenshot::Scene& scene : screenshot::scenes()) {
            all = capture(scene, workFolder, args[2] + "/" + scene.name + ".png") && all;
        }
        return all ? 0 : 1;
    }
    const screenshot::Scene* scene = findScene(args[1]);
    if (!scene) {
        std::fprintf(stderr, "viewer_screenshot: no scene '%s' (--list shows them)\n",
                     qUtf8Printable(args[1]));
        return 2;
    }
    return capture(*scene, workFolder, args[2]) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // The bridge keeps its configuration in a folder of its own, never the user's.
    QByteArray folder = QDir::temp().filePath("viewer-screenshot-XXXXXX").toUtf8();
    if (!mkdtemp(folder.data())) {
        std::perror("viewer_screenshot: mkdtemp");
        return 1;
    }
    bg::SetConfigLogDir(folder.constData());
    bg::InitBridge(argc, argv);
    viewer::identity::publish();
    SkinMgr::prepareApplication();
    int result = 1;
    {
        QApplication app(argc, argv);
        viewer::initResources();
        result = run(app.arguments(), QString::fromUtf8(folder));
    }
    bg::UninitBridge();
    QDir(QString::fromUtf8(folder)).removeRecursively();
    return result;
}
