#pragma once

#include <QString>
#include <QStringList>

namespace fileward {

/// The user's mimeapps.list, edited in place: only entries of one desktop file in the
/// [Added Associations] group change; every other line, the user's defaults included, stays
/// as it was.
class MimeAppsList {
public:
    explicit MimeAppsList(QString path);

    /// Offers the desktop file for each MIME type (once, after any entries already there).
    bool addAssociations(const QString& desktopId, const QStringList& mimeTypes);
    /// Takes the desktop file out of every entry; entries left empty go.
    bool removeAssociations(const QString& desktopId);

private:
    QStringList readLines() const;
    bool writeLines(const QStringList& lines) const;

    QString path_;
};

}  // namespace fileward
