#include "app/Startup.h"

#include <cstdlib>
#include <string>

#include <QApplication>
#include <QTextCodec>

#include "app/Associations.h"
#include "app/CommandLine.h"
#include "bridge/FrameModule.h"
#include "bridge/Identity.h"
#include "app/Resources.h"
#include "app/SessionPlatform.h"
#include "forms/MainWindow.h"
#include "bridge/BridgeLog.h"
#include "skin/SkinMgr.h"
#include "tessel/bridge.h"
#include "picture/PictureShelf.h"

namespace {

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// Fileward does the work; this run only starts it. Its status says whether that worked.
int runMaintenance(viewer::Maintenance maintenance)
{
    if (maintenance == viewer::Maintenance::Register) {
        VIEWER_LOG_ERROR("[--register] 安装，关联图片格式");
    } else {
        VIEWER_LOG_ERROR("[--unregister] 卸载，取消关联图片格式");
    }
    return viewer::startRegister({viewer::switchText(maintenance)}) ? 0 : 1;
}

int runViewer(QApplication& app, bool hasPicture, const std::string& pictureArgument)
{
    if (hasPicture) {
        // Decoded on worker threads while the frame module loads and the window is built.
        viewer::PictureShelf::instance()->fetchForOpening(viewer::picturePath(pictureArgument.c_str()));
    }
    if (CD) {
        VIEWER_LOG_ERROR("main.CD=%p", static_cast<void*>(CD));
        const char* module = viewer::frameModuleFile(CD->is_debug());
        const int loaded = bg::LoadModule(&module, 1, true);
        VIEWER_LOG_ERROR("----> loaded modules count=%d", loaded);
    }
    viewer::initResources();
    MainWindow window;
    if (hasPicture) {
        window.open(viewer::picturePath(pictureArgument.c_str()));
    } else if (viewer::needRegister()) {
        VIEWER_LOG_ERROR("[--register] 检测，关联图片格式");
        viewer::startRegister({viewer::switchText(viewer::Maintenance::Register)});
    }
    window.show();
    return app.exec();
}

}  // namespace

int qMain(int argc, char** argv)
{
    bg::InitBridge(argc, argv);
    // The fallback for a road that leaves without the teardown below; a second call does
    // nothing.
    std::atexit(bg::UninitBridge);
    viewer::identity::publish();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    // Read before Qt takes its own options out of argv, as Fileward reads its switches.
    const viewer::Maintenance maintenance = viewer::maintenanceSwitch(argc, argv);
    const bool hasPicture = argc > 1;
    const std::string pictureArgument = hasPicture ? argv[1] : "";
    // A maintenance run shows no window, so it must not need a display (an installer, a
    // remote shell).
    if (maintenance != viewer::Maintenance::None && !hasDisplay()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const bool platformChosen = viewer::chooseSessionPlatform();

    // Nothing in the viewer draws with OpenGL; without this, the first window loads the GL
    // driver, which costs more start-up time than anything else before the first paint.
    QApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    // Docks, task bars and Wayland's app id tie the window to its desktop entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("pictavo"));
    SkinMgr::prepareApplication();
    int result = 0;
    {
        QApplication app(argc, argv);
        if (platformChosen) {
            viewer::forgetSessionPlatform();
        }
        result = maintenance != viewer::Maintenance::None ? runMaintenance(maintenance)
                                                          : runViewer(app, hasPicture, pictureArgument);
        // The frame module's teardown touches Qt objects: it runs while Qt is still alive and
        // after the main window is gone.
        bg::UninitBridge();
    }
    return result;
}
