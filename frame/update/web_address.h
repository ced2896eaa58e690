#pragma once

#include <QString>

namespace updatecheck {

/// Whether `address` is an absolute http or https address with a host: the only kind the
/// update check hands to a browser. A download address comes from the network, so a
/// file, script or program address is never opened.
bool isWebAddress(const QString& address);

/// Opens a web address in the default browser; false when `address` is no web address or
/// the browser could not be started.
bool openWebAddress(const QString& address);

}  // namespace updatecheck
