#include "app/CommandLine.h"

#include <cstring>

#include <QFile>
#include <QFileInfo>

namespace viewer {

namespace {

const char* const kRegisterSwitch = "--register";
const char* const kUnregisterSwitch = "--unregister";

}  // namespace

Maintenance maintenanceSwitch(int argc, const char* const* argv)
{
    if (argc != 2 || !argv || !argv[1]) {
        return Maintenance::None;
    }
    if (std::strcmp(argv[1], kRegisterSwitch) == 0) {
        return Maintenance::Register;
    }
    if (std::strcmp(argv[1], kUnregisterSwitch) == 0) {
        return Maintenance::Unregister;
    }
    return Maintenance::None;
}

QString switchText(Maintenance maintenance)
{
    switch (maintenance) {
    case Maintenance::Register:
        return QString::fromLatin1(kRegisterSwitch);
    case Maintenance::Unregister:
        return QString::fromLatin1(kUnregisterSwitch);
    case Maintenance::None:
        break;
    }
    return QString();
}

QString picturePath(const char* argument)
{
    if (!argument || !*argument) {
        return QString();
    }
    // A file name is bytes: no code-page conversion, which would turn every character the
    // locale's code set lacks into '?'.
    const QString path = QFile(QFile::decodeName(argument)).fileName();
    return QFileInfo(path).absoluteFilePath();
}

}  // namespace viewer
