#pragma once

#include <QString>

namespace updatecheck {

/// Whether the service's version is newer than the application's own: dot-separated numbers
/// compared as numbers (2.10 is newer than 2.9; 1.2 and 1.2.0 are equal). An empty or
/// unreadable service version offers nothing.
bool serviceOffersUpdate(const QString& ownVersion, const QString& serviceVersion);

}  // namespace updatecheck
