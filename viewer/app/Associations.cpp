/*
 * Finds out whether the viewer's picture types still lack a file association and starts the
 * Fileward program to make or remove them. needRegister walks the extensions of checkedExtensions
 * in order, reads the default value of each one's Pictavo key under the classes root, and stops at
 * the first empty one. startRegister finds Fileward through filewardPath and starts it without
 * waiting for it.
 */
#include "app/Associations.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QVariant>

#include "bridge/BridgeLog.h"
#include "platform/RegistrySettings.h"
#include "platform/paths.h"

namespace viewer {

namespace {

const char* const kClassesRoot = "HKEY_CLASSES_ROOT";
const char* const kProgIdDefaultValue = "/Pictavo%1/.";
const char* const kCheckedExtensions[] = {".jfif", ".bmp", ".jpg", ".png", ".tiff", ".svg", ".ico",
                                          ".jpeg", ".pbm",  ".pgm", ".ppm", ".xbm",  ".xpm"};

}  // namespace

QStringList checkedExtensions()
{
    QStringList extensions;
    for (const char* extension : kCheckedExtensions) {
        extensions << QString::fromLatin1(extension);
    }
    return extensions;
}

bool needRegister()
{
    for (const QString& extension : checkedExtensions()) {
        const platform::RegistrySettings classes(QString::fromLatin1(kClassesRoot));
        // The pattern passes through translate before arg fills in the extension, so with no
        // translation loaded ".png" gives the key "/Pictavo.png/.".
        const QString key = QCoreApplication::translate("Associations", kProgIdDefaultValue).arg(extension);
        // The value is trimmed first, so a value made only of blanks also counts as a missing
        // association.
        if (classes.value(key).toString().trimmed().isEmpty()) {
            return true;
        }
    }
    return false;
}

QString filewardPath()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/Fileward")
                                    + QString::fromLatin1(platform::kExecutableSuffix));
}

bool startRegister(const QStringList& arguments)
{
    const QString program = filewardPath();
    if (QProcess::startDetached(program, arguments)) {
        return true;
    }
    VIEWER_LOG_ERROR("打开地址%s失败", program.toUtf8().constData());
    return false;
}

}  // namespace viewer
