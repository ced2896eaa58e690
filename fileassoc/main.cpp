#include "CommandLine.h"
#include "MainWindow.h"
#include "Registrar.h"

#include <QApplication>
#include <QDir>

namespace {
// Fileward never shows its window; without a display it still has to run (started from an
// installer or a remote shell), so it falls back to the offscreen platform.
void preferOffscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The arguments as given: QApplication removes the options it understands ("-style …"),
// which would change the argument count the switches depend on.
QStringList originalArguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void run(const fileward::Command& command, MainWindow& window)
{
    using fileward::Action;
    if (command.action == Action::None)
        return;
    fileward::Registrar registrar(fileward::Registrar::viewerPathBeside(QCoreApplication::applicationDirPath()),
                                  QDir::tempPath(), fileward::DesktopMirror::fromEnvironment());
    registrar.setViewerPathListener([&window](const QString& path) { window.showViewerPath(path); });
    switch (command.action) {
    case Action::Register:
        registrar.registerAll();
        break;
    case Action::Unregister:
        registrar.unregisterAll();
        break;
    case Action::DetectAll:
        registrar.detectAll();
        break;
    case Action::DetectOne:
        registrar.detect(command.extension);
        break;
    case Action::None:
        break;
    }
}
}  // namespace

int main(int argc, char* argv[])
{
    const fileward::Command command = fileward::parseCommand(originalArguments(argc, argv));
    preferOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    MainWindow window;
    run(command, window);
    return app.exec();
}
