#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace fileward {

/// Mirrors the associations to the desktop: a desktop entry for the viewer in the user's
/// applications folder with the viewer's logo in the user's icon theme, offered for the MIME
/// types through mimeapps.list's added associations (the user's default choices are never
/// touched), and the MIME cache refreshed with update-desktop-database when that tool is
/// installed. A viewer path that launchers would split or expand is reached through a link
/// with a plain path, as xdg-utils' generic opener runs Exec's quotes as part of the command.
class DesktopMirror {
public:
    DesktopMirror(QString dataHome, QString configHome);
    /// From $XDG_DATA_HOME and $XDG_CONFIG_HOME (~/.local/share and ~/.config when unset).
    static DesktopMirror fromEnvironment();

    bool install(const QString& viewerPath, const QStringList& mimeTypes) const;
    /// Deletes the desktop entry, its link, its icons and its added associations only.
    bool remove() const;

    QString applicationsDir() const;
    QString desktopFilePath() const;
    QString mimeAppsPath() const;
    /// The link that stands for a viewer path needing quotes ($XDG_DATA_HOME/pictavo/Pictavo).
    QString launcherLinkPath() const;
    /// Where the icon of `size` pixels goes in the user's hicolor theme.
    QString iconPath(int size) const;
    /// The sizes the icon is installed at.
    static QList<int> iconSizes();

    /// The desktop entry's text; `command` is the program's path or a name found in PATH.
    static QString desktopEntry(const QString& command, const QStringList& mimeTypes);
    /// The program as the first word of an Exec line: the path itself when it is plain,
    /// otherwise quoted with the entry format's escapes.
    static QString execProgram(const QString& path);
    /// Whether the path can stand in an Exec line without quotes: nothing a launcher would
    /// split, expand or unescape (letters, digits, "/._-+,:@=" and non-ASCII letters).
    static bool isPlainCommand(const QString& path);

private:
    /// What Exec starts: the viewer's path when plain, else the link made to it.
    QString launchCommand(const QString& viewerPath) const;
    bool removeLauncherLink() const;
    void refreshCache() const;
    bool installIcons() const;
    bool removeIcons() const;

    QString dataHome_;
    QString configHome_;
};

}  // namespace fileward
