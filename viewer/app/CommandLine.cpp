/*
 * Recognises the viewer's command-line switches and turns a picture argument into an absolute
 * path. Every switch test goes through isSoleArgument, so a switch counts only as the single
 * argument, matched byte for byte. maintenanceSwitch and informationSwitch sort out which switch
 * it is, informationText builds the text to print, switchText gives the switch back as a string,
 * and picturePath takes any other argument as a file.
 */
#include "app/CommandLine.h"

#include <cstring>

#include <QFile>
#include <QFileInfo>

#include "bridge/Identity.h"

namespace viewer {

namespace {

const char* const kRegisterSwitch = "--register";
const char* const kUnregisterSwitch = "--unregister";
const char* const kVersionSwitch = "--version";
const char* const kHelpSwitch = "--help";

// %1 is the program's name as it was started.
const char* const kUsage =
    "Usage: %1 [PICTURE]\n"
    "       %1 --register | --unregister | --version | --help\n"
    "\n"
    "Shows PICTURE in the viewer's window and walks the other pictures of its folder;\n"
    "without one, opens an empty window.\n"
    "\n"
    "  --register     associate the viewer with its picture types, then end\n"
    "  --unregister   take those associations away again, then end\n"
    "  --version      print the version and end\n"
    "  --help         print this text and end\n"
    "\n"
    "A switch counts only as the sole argument, spelled exactly so. The one thing the\n"
    "switches hide is a picture file named exactly like one: open it as ./--help.\n";

// Only the sole argument counts; anything else is a picture path.
bool isSoleArgument(int argc, const char* const* argv, const char* text)
{
    // argc of 2 means exactly one argument after the program name; argv and argv[1] are tested
    // before strcmp, so a null vector or entry gives false.
    return argc == 2 && argv && argv[1] && std::strcmp(argv[1], text) == 0;
}

}  // namespace

Maintenance maintenanceSwitch(int argc, const char* const* argv)
{
    if (isSoleArgument(argc, argv, kRegisterSwitch)) {
        return Maintenance::Register;
    }
    if (isSoleArgument(argc, argv, kUnregisterSwitch)) {
        return Maintenance::Unregister;
    }
    return Maintenance::None;
}

Information informationSwitch(int argc, const char* const* argv)
{
    if (isSoleArgument(argc, argv, kVersionSwitch)) {
        return Information::Version;
    }
    if (isSoleArgument(argc, argv, kHelpSwitch)) {
        return Information::Help;
    }
    return Information::None;
}

std::string informationText(Information information, const char* argv0)
{
    switch (information) {
    case Information::Version:
        return std::string("Pictavo ") + identity::kVersion + "\n";
    case Information::Help: {
        // Only the file name part of argv0 is kept, so "/usr/bin/pictavo" prints as "pictavo"; a
        // null or empty argv0, or one that leaves no file name, falls back to "Pictavo".
        const QString name = argv0 && *argv0 ? QFileInfo(QFile::decodeName(argv0)).fileName() : QString();
        return QString::fromLatin1(kUsage).arg(name.isEmpty() ? QStringLiteral("Pictavo") : name).toStdString();
    }
    case Information::None:
        break;
    }
    return std::string();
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
    // A relative path resolves against the current directory: "photo.jpg" given in /home/a becomes
    // /home/a/photo.jpg.
    return QFileInfo(path).absoluteFilePath();
}

}  // namespace viewer
