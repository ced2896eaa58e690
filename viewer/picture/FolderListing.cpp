#include "picture/FolderListing.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

namespace viewer {

namespace {

// The order QDir gives for QDir::Name: ordinal, case-sensitive. Sorted here, so the binary
// search and the listing can never disagree.
bool nameBefore(const QString& a, const QString& b)
{
    return a.compare(b) < 0;
}

// File times come from a coarse clock: a change this close after a listing may leave the
// folder's time as it was, so a listing made this soon after the folder's last change is not
// trusted.
constexpr qint64 kCoarseClockNs = 20'000'000;

qint64 modifiedNs(const QString& folder)
{
    struct stat status {};
    if (stat(QFile::encodeName(folder).constData(), &status) != 0) {
        return -1;
    }
    return qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

qint64 nowNs()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

FolderListing::FolderListing(const QStringList& patterns, QObject* parent) : QObject(parent), patterns_(patterns)
{
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { current_ = false; });
}

const QStringList& FolderListing::names(const QString& folder)
{
    if (!current_ || folder != folder_ || modifiedNs(folder) != listedMtimeNs_) {
        list(folder);
    }
    return names_;
}

FolderListing::Place FolderListing::find(const QString& folder, const QString& name)
{
    const QStringList& sorted = names(folder);
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), name, nameBefore);
    Place place;
    place.index = int(at - sorted.begin());
    place.found = at != sorted.end() && *at == name;
    return place;
}

void FolderListing::forget()
{
    current_ = false;
}

void FolderListing::list(const QString& folder)
{
    if (folder != folder_) {
        if (!watcher_.directories().isEmpty()) {
            watcher_.removePaths(watcher_.directories());
        }
        folder_ = folder;
    }
    // Watched before listing, so a change during the listing is not missed. A folder that
    // cannot be watched is listed at every use.
    const bool watched = watcher_.directories().contains(folder) || watcher_.addPath(folder);
    const qint64 started = nowNs();
    listedMtimeNs_ = modifiedNs(folder);
    names_ = QDir(folder).entryList(patterns_, QDir::Files | QDir::Readable, QDir::Unsorted);
    std::sort(names_.begin(), names_.end(), nameBefore);
    current_ = watched && listedMtimeNs_ >= 0 && started - listedMtimeNs_ > kCoarseClockNs;
    ++listingsMade_;
}

}  // namespace viewer
