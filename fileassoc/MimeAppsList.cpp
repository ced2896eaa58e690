/*
 * Edits mimeapps.list as a list of lines. readLines loads the file without its final newline, and
 * groupRange locates the entries of the [Added Associations] group. The add and remove methods
 * rewrite only the matching entries, and writeLines saves through QSaveFile only when something
 * changed.
 */
#include "MimeAppsList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <utility>

namespace fileward {

namespace {
const QString kAddedGroup = QStringLiteral("[Added Associations]");

bool isGroupHeader(const QString& line)
{
    const QString trimmed = line.trimmed();
    // Any bracketed line counts as a header, so it ends the group being scanned.
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

// Lines [first, last) of the group's entries; first == -1 when the group is absent.
std::pair<int, int> groupRange(const QStringList& lines)
{
    int first = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (first < 0) {
            if (lines[i].trimmed() == kAddedGroup)
                first = i + 1;
        } else if (isGroupHeader(lines[i])) {
            return {first, i};
        }
    }
    // A group running to the end of the file ends at lines.size(); for example, ["[Added
    // Associations]", "image/png=a.desktop;"] gives {1, 2}.
    return {first, lines.size()};
}

QString keyOf(const QString& line)
{
    const int equals = line.indexOf(QLatin1Char('='));
    // Comment and blank lines get an empty key, so they never match a MIME type and are skipped on
    // removal.
    return equals < 0 ? QString() : line.left(equals).trimmed();
}

QStringList idsOf(const QString& line)
{
    const int equals = line.indexOf(QLatin1Char('='));
    // For example, "image/png=a.desktop;;b.desktop" gives ["a.desktop", "b.desktop"], because
    // empty ids are dropped.
    return line.mid(equals + 1).trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QString entry(const QString& mimeType, const QStringList& ids)
{
    // The result always ends with ';'; for example, "image/png=a.desktop;".
    return mimeType + QLatin1Char('=') + ids.join(QLatin1Char(';')) + QLatin1Char(';');
}
}  // namespace

MimeAppsList::MimeAppsList(QString path)
    : path_(std::move(path))
{
}

QStringList MimeAppsList::readLines() const
{
    QFile file(path_);
    // A missing file reads as empty, so add starts a fresh file and remove finds no group.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Without this step, "a\nb\n" would split into three lines and every rewrite would add a blank
    // line.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();  // the final newline
    return lines;
}

bool MimeAppsList::writeLines(const QStringList& lines) const
{
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return file.commit();
}

bool MimeAppsList::addAssociations(const QString& desktopId, const QStringList& mimeTypes)
{
    QStringList lines = readLines();
    auto [first, last] = groupRange(lines);
    if (first < 0) {
        // A blank separator is added only when the file ends with a non-blank line.
        if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
            lines << QString();
        lines << kAddedGroup;
        first = last = lines.size();
    }
    // New entries go after the group's last entry, before any blank lines that end it.
    int insertAt = last;
    // For example, if entries sit at 1–2 with blanks at 3–4 before the next header at 5, insertAt
    // goes from 5 to 3.
    while (insertAt > first && lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;

    bool changed = false;
    for (const QString& mimeType : mimeTypes) {
        bool found = false;
        // Entries inserted in this call lie below insertAt, so a MIME type repeated in the input
        // is found rather than added twice.
        for (int i = first; i < insertAt; ++i) {
            if (keyOf(lines[i]) != mimeType)
                continue;
            found = true;
            QStringList ids = idsOf(lines[i]);
            if (!ids.contains(desktopId)) {
                ids << desktopId;
                lines[i] = entry(mimeType, ids);
                changed = true;
            }
            break;
        }
        if (!found) {
            lines.insert(insertAt++, entry(mimeType, {desktopId}));
            changed = true;
        }
    }
    return !changed || writeLines(lines);
}

bool MimeAppsList::removeAssociations(const QString& desktopId)
{
    QStringList lines = readLines();
    auto [first, last] = groupRange(lines);
    if (first < 0)
        return true;
    bool changed = false;
    // Walking backwards keeps removeAt from shifting lines that have not been visited yet.
    for (int i = last - 1; i >= first; --i) {
        const QString key = keyOf(lines[i]);
        if (key.isEmpty())
            continue;
        QStringList ids = idsOf(lines[i]);
        // Every copy of the id goes, and an entry without it is left as written.
        if (ids.removeAll(desktopId) == 0)
            continue;
        changed = true;
        if (ids.isEmpty())
            lines.removeAt(i);
        else
            lines[i] = entry(key, ids);
    }
    return !changed || writeLines(lines);
}

}  // namespace fileward
