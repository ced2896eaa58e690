/*
 * Looks up an address on the bus by key and opens it; empty text is skipped.
 */
#include "forms/dialogs/WebAddress.h"

#include <QDesktopServices>
#include <QUrl>

#include "bridge/IdentityKeys.h"

namespace viewer {

void openPublishedAddress(const char* key)
{
    const QString address = identity::busText(key);
    if (!address.isEmpty()) {
        QDesktopServices::openUrl(QUrl(address));
    }
}

}  // namespace viewer
