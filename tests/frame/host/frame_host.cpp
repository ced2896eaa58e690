// vellum_frame_host --config-dir DIR [--dialog] [--param N]
//
// Starts the bridge in DIR, loads Vellum.dll from $PICTAVO_BIN_DIR (else the folder beside
// this program's "../bin"), hands it a main window (and with --dialog a framed dialog) and
// answers commands on standard input, one per line:
//   state  ->  "state X Y W H MAXIMISED CHECKED RESIZE_BEGINS RESIZE_ENDS"
//   quit   ->  ends the event loop; the bridge stops at exit, after the Qt application.
// It prints "ready WINID" once the main window is on screen.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include <unistd.h>

#include "host_windows.h"
#include "tessel/bridge.h"
#include "tessel/logger.h"
#include "tessel/utils.h"

namespace {

constexpr int kFrameWindow = 100;
// Polling the native window until it is exposed; bounded so a broken display fails fast.
constexpr int kExposePollMs = 20;

struct Options {
    std::string configDir;
    bool dialog = false;
    int param = 0;
};

Options readOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--config-dir" && i + 1 < argc)
            options.configDir = argv[++i];
        else if (arg == "--dialog")
            options.dialog = true;
        else if (arg == "--param" && i + 1 < argc)
            options.param = std::atoi(argv[++i]);
    }
    return options;
}

std::string modulePath(const char* program)
{
    const char* binDir = std::getenv("PICTAVO_BIN_DIR");
    if (binDir != nullptr)
        return std::string(binDir) + "/Vellum.dll";
    return QDir(QFileInfo(QString::fromLocal8Bit(program)).absolutePath() + "/../bin/Vellum.dll")
        .absolutePath()
        .toStdString();
}

void frame(QWidget* window, int param, const char* msg, const QByteArray& style)
{
    bg::MSG_DATA m;
    m.id = kFrameWindow;
    m.param = param;
    m.msg = msg;
    m.ptr = window;
    m.data = style.isEmpty() ? nullptr : style.constData();
    CD->send_msg("Vellum", m);
}

class Probe : public QObject {
    Q_OBJECT
public:
    explicit Probe(HostMainWindow* window) : window_(window)
    {
        // The frame's helper is the window's child with the resize signals.
        for (QObject* child : window->children()) {
            if (child->metaObject()->indexOfSignal("sigResizeBegin()") >= 0) {
                connect(child, SIGNAL(sigResizeBegin()), this, SLOT(countBegin()));
                connect(child, SIGNAL(sigResizeEnd()), this, SLOT(countEnd()));
            }
        }
    }

    void answer(const std::string& command)
    {
        if (command == "quit") {
            QCoreApplication::quit();
            return;
        }
        if (command != "state")
            return;
        const QRect g = window_->geometry();
        auto* max = window_->findChild<QToolButton*>(QStringLiteral("toolButton_max"));
        std::cout << "state " << g.x() << ' ' << g.y() << ' ' << g.width() << ' ' << g.height() << ' '
                  << window_->isMaximized() << ' ' << (max != nullptr && max->isChecked()) << ' '
                  << begins_ << ' ' << ends_ << std::endl;
    }

private slots:
    void countBegin() { ++begins_; }
    void countEnd() { ++ends_; }

private:
    HostMainWindow* window_;
    int begins_ = 0;
    int ends_ = 0;
};

void announceWhenExposed(QWidget* window)
{
    if (window->windowHandle() != nullptr && window->windowHandle()->isExposed()) {
        std::cout << "ready " << window->winId() << std::endl;
        return;
    }
    QTimer::singleShot(kExposePollMs, window, [window] { announceWhenExposed(window); });
}

}  // namespace

// The X11 platform's D-Bus connection is never freed; sanitizer builds should report only ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv)
{
    const Options options = readOptions(argc, argv);
    if (!options.configDir.empty())
        bg::SetConfigLogDir(options.configDir.c_str());
    bg::InitBridge(argc, argv);
    // As a program does: the bridge stops at exit, after the Qt application is gone.
    std::atexit(bg::UninitBridge);
    // Modules take the Admin's threshold when they load; debug lines show the frame's choices.
    CD->logger->setLevel(bg::LOG_DEBUG);
    CD->app->setVersion("1.0.0");

    QApplication app(argc, argv);
    const std::string module = modulePath(argv[0]);
    const char* names[] = {module.c_str()};
    if (bg::LoadModule(names, 1, true) != 1) {
        std::cerr << "cannot load " << module << std::endl;
        return 2;
    }

    HostMainWindow window;
    frame(&window, options.param, "this is Main widget handle", hostTitleStyle());
    window.setGeometry(120, 90, 900, 600);
    window.show();

    HostDialog dialog(&window);
    if (options.dialog) {
        frame(&dialog, 0, "this is child widget handle", QByteArray());
        dialog.show();
    }

    Probe probe(&window);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[256];
        const ssize_t count = read(STDIN_FILENO, chunk, sizeof chunk);
        if (count <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(chunk, static_cast<size_t>(count));
        for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            probe.answer(line);
        }
    });
    announceWhenExposed(&window);
    return app.exec();
}

#include "frame_host.moc"
