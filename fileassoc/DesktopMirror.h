#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace fileward {

/// Mirrors the associations to the desktop: a desktop entry for the viewer in the user's
/// applications folder with the viewer's logo in the user's icon theme, offered for the MIME types through mimeapps.list's added
/// associations (the user's default choices are never touched), and the MIME cache refreshed
/// with update-desktop-database when that tool is installed.
class DesktopMirror {
public:
    DesktopMirror(QString dataHome, QString configHome);
    /// From $XDG_DATA_HOME and $XDG_CONFIG_HOME (~/.local/share and ~/.config when unset).
    static DesktopMirror fromEnvironment();

    bool install(const QString& viewerPath, const QStringList& mimeTypes) const;
    /// Deletes the desktop entry, its icons and its added associations only.
    bool remove() const;

    QString applicationsDir() const;
    QString desktopFilePath() const;
    QString mimeAppsPath() const;
    /// Where the icon of `size` pixels goes in the user's hicolor theme.
    QString iconPath(int size) const;
    /// The sizes the icon is installed at.
    static QList<int> iconSizes();

    /// The desktop entry's text.
    static QString desktopEntry(const QString& viewerPath, const QStringList& mimeTypes);
    /// The program as the first word of an Exec line: quoted, with the entry format's escapes.
    static QString execProgram(const QString& path);

private:
    void refreshCache() const;
    bool installIcons() const;
    bool removeIcons() const;

    QString dataHome_;
    QString configHome_;
};

}  // namespace fileward
