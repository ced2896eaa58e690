#pragma once

#include <functional>

#include <QList>
#include <QStringList>
#include <QUrl>

namespace viewer {

/// The files of `paths` that are pictures by their MIME type (a name beginning with
/// "image/", as the file's content and name give it), in the given order.
QStringList pictureFiles(const QStringList& paths);

/// Up to this many paths sortOutPictures sorts, and calls back, before it returns.
constexpr int kPathsSortedAtOnce = 64;

/// Sorts the pictures out of `paths` as pictureFiles does, then calls `then` with them in the
/// given order. A few paths are sorted before this returns; more are sorted a slice per turn
/// of the event loop, as checking a file's type takes a while and a drop may bring thousands.
/// `then` is not called once `owner` is gone.
void sortOutPictures(const QStringList& paths, QObject* owner, const std::function<void(const QStringList&)>& then);

/// The local files of `urls`, as paths, in the given order; other URLs are left out.
QStringList localFiles(const QList<QUrl>& urls);

}  // namespace viewer
