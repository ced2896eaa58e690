#pragma once

#include <QString>
#include <QVector>

namespace vellum {

/// One entry of a menu description "key:label,key:label,…".
struct MenuEntry {
    QString key;
    QString label;
    /// A separator goes before every fourth entry (4th, 8th, …), counting skipped ones.
    bool separatorBefore = false;
    /// False for an entry without exactly one colon: it gives no action.
    bool valid = false;
};

MenuEntry menuEntryAt(const QString& entry, int index);
QVector<MenuEntry> parseMenuDescription(const QString& description);

}  // namespace vellum
