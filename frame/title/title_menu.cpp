/*
 * Parses a comma-separated menu description: parseMenuDescription splits it, and menuEntryAt reads
 * each piece together with its position.
 */
#include "title/title_menu.h"

#include <QStringList>

namespace vellum {
namespace {

// Every fourth entry (counting from one) is preceded by a separator.
constexpr int kSeparatorEvery = 4;

}  // namespace

MenuEntry menuEntryAt(const QString& entry, int index)
{
    MenuEntry result;
    // Index 3 gives (3+1) % 4 == 0, so the fourth entry gets the separator, and index 0 never
    // does.
    result.separatorBefore = (index + 1) % kSeparatorEvery == 0;
    const QStringList parts = entry.split(QLatin1Char(':'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    // "save" or "a:b:c" splits into one or three parts, which leaves the entry invalid with an
    // empty key and label.
    if (parts.size() == 2) {
        result.key = parts[0].trimmed();
        result.label = parts[1].trimmed();
        result.valid = true;
    }
    return result;
}

QVector<MenuEntry> parseMenuDescription(const QString& description)
{
    QVector<MenuEntry> entries;
    if (description.isEmpty())
        return entries;
    const QStringList parts = description.split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (int i = 0; i < parts.size(); ++i)
        entries.append(menuEntryAt(parts[i], i));
    return entries;
}

}  // namespace vellum
