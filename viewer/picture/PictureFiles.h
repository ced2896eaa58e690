#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

namespace viewer {

/// The files of `paths` that are pictures by their MIME type (a name beginning with
/// "image/", as the file's content and name give it), in the given order.
QStringList pictureFiles(const QStringList& paths);

/// The local files of `urls`, as paths, in the given order; other URLs are left out.
QStringList localFiles(const QList<QUrl>& urls);

}  // namespace viewer
