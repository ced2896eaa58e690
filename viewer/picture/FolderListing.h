#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

namespace viewer {

/// The picture files of one folder in the walk's name order, kept between steps: listed once,
/// and listed again only after the folder changed, so a step in a folder of thousands costs a
/// binary search, not a listing. A QFileSystemWatcher on the folder tells of changes; the
/// folder's modification time, looked at on each use, covers the moment before its report.
class FolderListing : public QObject {
    Q_OBJECT

public:
    /// Where a name stands among a folder's names.
    struct Place {
        int index = 0;       // the name's index; when it is not there, that of the first name after it
        bool found = false;  // whether the name is there
    };

    /// Lists the names matching `patterns` (readable files only).
    explicit FolderListing(const QStringList& patterns, QObject* parent = nullptr);

    /// The names in `folder`, sorted by name: the kept listing when it is of this folder and
    /// the folder has not changed since, else a new one.
    const QStringList& names(const QString& folder);
    /// Where `name` stands in names(folder).
    Place find(const QString& folder, const QString& name);
    /// The names of the last listing, as names() or find() left them.
    const QStringList& listed() const { return names_; }
    /// The next use lists the folder again: for a name it gave that has gone before the
    /// folder's change was reported.
    void forget();

    /// How many listings were made, for tests.
    int listingsMade() const { return listingsMade_; }

private:
    void list(const QString& folder);

    const QStringList patterns_;
    QFileSystemWatcher watcher_;
    QString folder_;
    QStringList names_;
    bool current_ = false;     // names_ is folder_'s as it is now, as far as the watcher told
    qint64 listedMtimeNs_ = -1;  // the folder's modification time when it was listed
    int listingsMade_ = 0;
};

}  // namespace viewer
