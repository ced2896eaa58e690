/*
 * Decides whether an update is offered by comparing the two version texts, trimmed of surrounding
 * spaces, as normalized QVersionNumber values.
 */
#include "update/version_offer.h"

#include <QVersionNumber>

namespace updatecheck {

bool serviceOffersUpdate(const QString& ownVersion, const QString& serviceVersion)
{
    const QVersionNumber offered = QVersionNumber::fromString(serviceVersion.trimmed()).normalized();
    if (offered.isNull())
        return false;
    const QVersionNumber own = QVersionNumber::fromString(ownVersion.trimmed()).normalized();
    return own < offered;
}

}  // namespace updatecheck
