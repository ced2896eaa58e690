#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

namespace viewer {

/// Whether the file's content type, as the MIME database sees it, is a picture ("image/…").
bool isPictureFile(const QString& path);

/// The picture files among `paths`, in their order.
QStringList picturesAmong(const QStringList& paths);
/// The local picture files among dropped `urls`, in their order.
QStringList picturesAmong(const QList<QUrl>& urls);

}  // namespace viewer
