#include "DesktopMirror.h"

#include "Associations.h"
#include "MimeAppsList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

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
constexpr int kIconSizes[] = {48, 128, 256};

QString envPath(const char* name, const QString& fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QDir::homePath() + fallbackBelowHome : value;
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

QString DesktopMirror::iconPath(int size) const
{
    return dataHome_ + QStringLiteral("/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(QLatin1String(kIconName));
}

QList<int> DesktopMirror::iconSizes()
{
    return QList<int>(std::begin(kIconSizes), std::end(kIconSizes));
}

QString DesktopMirror::execProgram(const QString& path)
{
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

    QString value;
    for (const QChar c : quoted) {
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

QString DesktopMirror::desktopEntry(const QString& viewerPath, const QStringList& mimeTypes)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Version=1.4\n");
    text += QStringLiteral("Name=%1\n").arg(QLatin1String(kViewerName));
    text += QStringLiteral("GenericName=Picture Viewer\n");
    text += QStringLiteral("Comment=View pictures\n");
    text += QStringLiteral("Exec=") + execProgram(viewerPath) + QStringLiteral(" %f\n");
    text += QStringLiteral("Icon=%1\n").arg(QLatin1String(kIconName));
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("MimeType=") + mimeTypes.join(QLatin1Char(';')) + QStringLiteral(";\n");
    text += QStringLiteral("Categories=Graphics;Viewer;\n");
    return text;
}

bool DesktopMirror::install(const QString& viewerPath, const QStringList& mimeTypes) const
{
    QDir().mkpath(applicationsDir());
    bool ok = installIcons();
    QSaveFile file(desktopFilePath());
    ok = file.open(QIODevice::WriteOnly) && file.write(desktopEntry(viewerPath, mimeTypes).toUtf8()) >= 0 &&
         file.commit() && ok;
    ok = MimeAppsList(mimeAppsPath()).addAssociations(QLatin1String(kDesktopFileId), mimeTypes) && ok;
    refreshCache();
    return ok;
}

bool DesktopMirror::remove() const
{
    bool ok = !QFile::exists(desktopFilePath()) || QFile::remove(desktopFilePath());
    ok = removeIcons() && ok;
    ok = MimeAppsList(mimeAppsPath()).removeAssociations(QLatin1String(kDesktopFileId)) && ok;
    refreshCache();
    return ok;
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
