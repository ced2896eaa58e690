#pragma once

#include "platform/registry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>
#include <string>

// One private world for Fileward: registry store, XDG folders and temporary folder below a
// fresh directory. Registry reads in the test go to the store selected last by use().
class FilewardWorld {
public:
    FilewardWorld()
        : dir_(baseTemp() + "/fileward-XXXXXX")
    {
        for (const char* sub : {"tmp", "data", "config"})
            QDir(dir_.path()).mkpath(sub);
    }

    QString root() const { return dir_.path(); }
    QString registryDir() const { return dir_.path() + "/registry"; }
    QString tempDir() const { return dir_.path() + "/tmp"; }
    QString dataHome() const { return dir_.path() + "/data"; }
    QString configHome() const { return dir_.path() + "/config"; }
    QString desktopFile() const { return dataHome() + "/applications/pictavo.desktop"; }
    QString mimeApps() const { return configHome() + "/mimeapps.list"; }

    void use() const
    {
        setenv("PICTAVO_REGISTRY_DIR", registryDir().toUtf8().constData(), 1);
        setenv("XDG_DATA_HOME", dataHome().toUtf8().constData(), 1);
        setenv("XDG_CONFIG_HOME", configHome().toUtf8().constData(), 1);
        setenv("TMPDIR", tempDir().toUtf8().constData(), 1);
    }

    /// Every hive file's text, to compare whole states.
    QByteArray storeSnapshot() const
    {
        QByteArray all;
        for (const char* hive : {"HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT", "HKEY_LOCAL_MACHINE"}) {
            QFile file(registryDir() + "/" + hive + ".hive");
            file.open(QIODevice::ReadOnly);
            all += hive + QByteArray("\n") + file.readAll();
        }
        return all;
    }

    bool storeEmpty() const
    {
        return QDir(registryDir()).entryList({"*.hive"}, QDir::Files).isEmpty();
    }

private:
    // The test's own temporary folder, as it was before any world changed TMPDIR.
    static QString baseTemp()
    {
        static const QString base = QDir::tempPath();
        return base;
    }

    QTemporaryDir dir_;
};

inline std::optional<std::string> regValue(platform::registry::Hive hive, const std::string& key,
                                           const std::string& name = "")
{
    return platform::registry::queryValue(hive, key, name);
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
