#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

#include "platform/registry.h"

namespace platform {

/// The registry store with the rules of settings in native format: the path names a registry
/// key ("HKEY_CLASSES_ROOT\.jpg\"), keys below it use "/" (or "\") as separator, and a last
/// key part "." names the key's default value. Values are stored as text. Writes reach the
/// store at once; sync() is there for code written against settings objects.
class RegistrySettings {
public:
    explicit RegistrySettings(const QString& path);

    /// Whether the path starts with a known hive.
    bool isValid() const;

    void setValue(const QString& key, const QVariant& value);
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    bool contains(const QString& key) const;
    /// Removes the value named by the key and the sub-key of that name with everything below
    /// it; "" removes everything below the path.
    void remove(const QString& key);

    /// Names of the path key's values ("." for its default value).
    QStringList childKeys() const;
    /// Names of the path key's direct sub-keys.
    QStringList childGroups() const;

    void sync();
    /// AccessError once any operation could not be carried out.
    QSettings::Status status() const;

private:
    struct Location {
        std::string key;   // registry key below the hive
        std::string name;  // value name, "" for the default value
        std::string last;  // the key's last part as given
    };

    Location locate(const QString& key) const;

    std::optional<registry::Hive> hive_;
    std::string base_;
    QSettings::Status status_ = QSettings::NoError;
};

}  // namespace platform
