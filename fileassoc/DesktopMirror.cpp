#include "DesktopMirror.h"

#include "Associations.h"
#include "MimeAppsList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdio>
#include <iterator>
#include <utility>

// Resources of a static library are registered by hand, outside any namespace.
static void initIconResources()
{
    Q_INIT_RESOURCE(fileward_icon);
}

namespace fileward {

namespace {
constexpr const char* kCacheTool = "update-desktop-database";
constexpr int kCacheToolTimeoutMs = 10000;
// The icon's name in the theme, the file name of every size.
constexpr const char* kIconName = "pictavo";
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
// The link's folder below $XDG_DATA_HOME and its name.
constexpr const char* kLinkFolder = "pictavo";
constexpr const char* kLinkName = "Pictavo";
// The viewer window's class as window managers see it: Qt names it after the program's own
// file, which the viewer hands Qt as argv[0] however it was started.
constexpr const char* kWindowClass = "Pictavo";

QString envPath(const char* name, const QString& fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QDir::homePath() + fallbackBelowHome : value;
}

// A desktop entry value: backslash and control characters as escapes.
QString escapedValue(const QString& text)
{
    QString value;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}
}  // namespace

DesktopMirror::DesktopMirror(QString dataHome, QString configHome)
    : dataHome_(std::move(dataHome)), configHome_(std::move(configHome))
{
}

DesktopMirror DesktopMirror::fromEnvironment()
{
    return DesktopMirror(envPath("XDG_DATA_HOME", "/.local/share"), envPath("XDG_CONFIG_HOME", "/.config"));
}

QString DesktopMirror::applicationsDir() const
{
    return dataHome_ + QStringLiteral("/applications");
}

QString DesktopMirror::desktopFilePath() const
{
    return applicationsDir() + QLatin1Char('/') + QLatin1String(kDesktopFileId);
}

QString DesktopMirror::mimeAppsPath() const
{
    return configHome_ + QStringLiteral("/mimeapps.list");
}

QString DesktopMirror::launcherLinkPath() const
{
    return dataHome_ + QLatin1Char('/') + QLatin1String(kLinkFolder) + QLatin1Char('/') + QLatin1String(kLinkName);
}

QString DesktopMirror::iconPath(int size) const
{
    return dataHome_ + QStringLiteral("/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(QLatin1String(kIconName));
}

QList<int> DesktopMirror::iconSizes()
{
    return QList<int>(std::begin(kIconSizes), std::end(kIconSizes));
}

bool DesktopMirror::isPlainCommand(const QString& path)
{
    static const QString kPlainPunctuation = QStringLiteral("/._-+,:@=");
    if (path.isEmpty())
        return false;
    for (const QChar c : path) {
        const bool plainAscii = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                                (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                                (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || kPlainPunctuation.contains(c);
        const bool plainOther = c.unicode() >= 0x80 && !c.isSpace() && c.isPrint();
        if (!plainAscii && !plainOther)
            return false;
    }
    return true;
}

QString DesktopMirror::execProgram(const QString& path)
{
    if (isPlainCommand(path))
        return path;
    // Inside a quoted argument '"', '`', '$' and '\' take a backslash; '%' is doubled as
    // field codes start with it. The value's own escaping then doubles every backslash.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return escapedValue(quoted);
}

QString DesktopMirror::desktopEntry(const QString& command, const QStringList& mimeTypes)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Version=1.4\n");
    text += QStringLiteral("Name=%1\n").arg(QLatin1String(kViewerName));
    text += QStringLiteral("GenericName=Picture Viewer\n");
    text += QStringLiteral("Comment=View pictures\n");
    text += QStringLiteral("Keywords=picture;photo;image;viewer;\n");
    // Launchers hide the entry once its program is gone (a removed package, a deleted build).
    text += QStringLiteral("TryExec=") + escapedValue(command) + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + execProgram(command) + QStringLiteral(" %f\n");
    text += QStringLiteral("Icon=%1\n").arg(QLatin1String(kIconName));
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("MimeType=") + mimeTypes.join(QLatin1Char(';')) + QStringLiteral(";\n");
    text += QStringLiteral("Categories=Graphics;Viewer;\n");
    text += QStringLiteral("StartupWMClass=%1\n").arg(QLatin1String(kWindowClass));
    return text;
}

bool DesktopMirror::install(const QString& viewerPath, const QStringList& mimeTypes) const
{
    QDir().mkpath(applicationsDir());
    bool ok = installIcons();
    QSaveFile file(desktopFilePath());
    const QString command = launchCommand(viewerPath);
    ok = file.open(QIODevice::WriteOnly) && file.write(desktopEntry(command, mimeTypes).toUtf8()) >= 0 &&
         file.commit() && ok;
    ok = MimeAppsList(mimeAppsPath()).addAssociations(QLatin1String(kDesktopFileId), mimeTypes) && ok;
    refreshCache();
    return ok;
}

bool DesktopMirror::remove() const
{
    bool ok = !QFile::exists(desktopFilePath()) || QFile::remove(desktopFilePath());
    ok = removeLauncherLink() && ok;
    ok = removeIcons() && ok;
    ok = MimeAppsList(mimeAppsPath()).removeAssociations(QLatin1String(kDesktopFileId)) && ok;
    refreshCache();
    return ok;
}

QString DesktopMirror::launchCommand(const QString& viewerPath) const
{
    if (isPlainCommand(viewerPath)) {
        removeLauncherLink();
        return viewerPath;
    }
    // Made beside and renamed over the old one, so the entry never points at a missing link.
    const QString link = launcherLinkPath();
    const QString fresh = link + QStringLiteral(".new");
    QDir().mkpath(QFileInfo(link).path());
    QFile::remove(fresh);
    if (!QFile::link(viewerPath, fresh) ||
        std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(link).constData()) != 0) {
        QFile::remove(fresh);
        return viewerPath;  // quoted: valid for every launcher but xdg-utils' generic opener
    }
    return link;
}

bool DesktopMirror::removeLauncherLink() const
{
    const QString link = launcherLinkPath();
    // A dangling link does not "exist" for QFile::exists, so ask for the link itself.
    if (!QFileInfo(link).isSymLink())
        return true;
    const bool removed = QFile::remove(link);
    QDir().rmdir(QFileInfo(link).path());  // only when empty
    return removed;
}

bool DesktopMirror::installIcons() const
{
    initIconResources();
    bool ok = true;
    for (int size : iconSizes()) {
        QFile icon(QStringLiteral(":/icon/hicolor/%1x%1/apps/%2.png").arg(size).arg(QLatin1String(kIconName)));
        const QString target = iconPath(size);
        QDir().mkpath(QFileInfo(target).path());
        QSaveFile copy(target);
        ok = icon.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly) && copy.write(icon.readAll()) >= 0 &&
             copy.commit() && ok;
    }
    return ok;
}

// Only our own files go; the theme's folders stay, as other programs' icons live there too.
bool DesktopMirror::removeIcons() const
{
    bool ok = true;
    for (int size : iconSizes()) {
        ok = (!QFile::exists(iconPath(size)) || QFile::remove(iconPath(size))) && ok;
    }
    return ok;
}

void DesktopMirror::refreshCache() const
{
    const QString tool = QStandardPaths::findExecutable(QLatin1String(kCacheTool));
    if (tool.isEmpty() || !QDir(applicationsDir()).exists())
        return;
    QProcess process;
    process.start(tool, {applicationsDir()});
    if (process.waitForStarted() && !process.waitForFinished(kCacheToolTimeoutMs))
        process.kill();
    process.waitForFinished();
}

}  // namespace fileward
