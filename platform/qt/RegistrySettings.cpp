/*
 * Adapts the registry store to a settings-style interface. The constructor splits the path into a
 * hive and a normalised base key, and each accessor passes its key through locate(), which turns
 * it into a registry key below the base plus a value name. Reads and writes call the store
 * functions directly, so they join a registry Transaction when one is active on the thread.
 * Failures only set status_ to AccessError, and nothing resets it.
 */
#include "platform/RegistrySettings.h"

namespace platform {

namespace {
// A last key part equal to this names the key's default value, whose registry value name is "".
constexpr const char* kDefaultValueKey = ".";

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Both slashes separate key parts; empty parts (leading, trailing, doubled) vanish.
QStringList keyParts(const QString& key)
{
    QString unified = key;
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return unified.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The first part gets no leading '\' when base is empty: joinKey("", {"a", "b"}) gives "a\b", and
// joinKey(".jpg", {"x"}) gives ".jpg\x".
std::string joinKey(const std::string& base, const QStringList& parts)
{
    std::string key = base;
    for (const QString& part : parts) {
        if (!key.empty())
            key += '\\';
        key += utf8(part);
    }
    return key;
}
}  // namespace

RegistrySettings::RegistrySettings(const QString& path)
{
    // For an unknown root hive_ stays empty, so later reads return defaults and writes set
    // AccessError. The base is normalised, so "\.jpg\" gives ".jpg".
    if (const auto split = registry::splitPath(utf8(path))) {
        hive_ = split->first;
        base_ = joinKey("", keyParts(fromUtf8(split->second)));
    }
}

bool RegistrySettings::isValid() const
{
    return hive_.has_value();
}

RegistrySettings::Location RegistrySettings::locate(const QString& key) const
{
    // With base ".jpg", the key "Shell/open/." gives key ".jpg\Shell\open", last "." and name "".
    // A key with no parts leaves last empty, which callers take to mean the path key itself.
    QStringList parts = keyParts(key);
    Location location;
    if (parts.isEmpty()) {
        location.key = base_;
        return location;
    }
    const QString last = parts.takeLast();
    location.key = joinKey(base_, parts);
    location.last = utf8(last);
    location.name = last == QLatin1String(kDefaultValueKey) ? "" : location.last;
    return location;
}

void RegistrySettings::setValue(const QString& key, const QVariant& value)
{
    const Location where = locate(key);
    // A key with no parts cannot name a value, so writing to it is an access error. Every value is
    // stored as its QVariant::toString() text.
    if (!hive_ || where.last.empty() || !registry::setValue(*hive_, where.key, where.name, utf8(value.toString())))
        status_ = QSettings::AccessError;
}

QVariant RegistrySettings::value(const QString& key, const QVariant& defaultValue) const
{
    const Location where = locate(key);
    if (!hive_ || where.last.empty())
        return defaultValue;
    const auto data = registry::queryValue(*hive_, where.key, where.name);
    return data ? QVariant(fromUtf8(*data)) : defaultValue;
}

bool RegistrySettings::contains(const QString& key) const
{
    const Location where = locate(key);
    return hive_ && !where.last.empty() && registry::queryValue(*hive_, where.key, where.name).has_value();
}

void RegistrySettings::remove(const QString& key)
{
    if (!hive_) {
        status_ = QSettings::AccessError;
        return;
    }
    const Location where = locate(key);
    // An empty key clears the base key's contents one value and one sub-key at a time, each as its
    // own store call.
    if (where.last.empty()) {
        // Everything below the path: its values and its sub-keys, the key itself stays.
        for (const std::string& name : registry::valueNames(*hive_, base_))
            registry::deleteValue(*hive_, base_, name);
        for (const std::string& sub : registry::subKeys(*hive_, base_))
            registry::deleteTree(*hive_, joinKey(base_, {fromUtf8(sub)}));
        return;
    }
    // Removing what is not there is no error, as with settings objects.
    registry::deleteValue(*hive_, where.key, where.name);
    // A last part of "." names the default value, not a sub-key, so no sub-key is deleted for it.
    if (!where.name.empty())
        registry::deleteTree(*hive_, joinKey(where.key, {fromUtf8(where.last)}));
}

QStringList RegistrySettings::childKeys() const
{
    QStringList keys;
    if (!hive_)
        return keys;
    // The default value's name "" is reported as "." so it round-trips through value() and
    // setValue().
    for (const std::string& name : registry::valueNames(*hive_, base_))
        keys << (name.empty() ? QString::fromLatin1(kDefaultValueKey) : fromUtf8(name));
    return keys;
}

QStringList RegistrySettings::childGroups() const
{
    QStringList groups;
    if (!hive_)
        return groups;
    for (const std::string& name : registry::subKeys(*hive_, base_))
        groups << fromUtf8(name);
    return groups;
}

// Empty because each write already reached the store.
void RegistrySettings::sync()
{
}

QSettings::Status RegistrySettings::status() const
{
    return status_;
}

}  // namespace platform
