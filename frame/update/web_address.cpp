/*
 * Accepts an address only when strict parsing yields an absolute http or https URL with a host.
 * Both public functions go through webUrl, so nothing else reaches the browser.
 */
#include "update/web_address.h"

#include <QDesktopServices>
#include <QUrl>

namespace updatecheck {

namespace {

QUrl webUrl(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QUrl();
    return url;
}

}  // namespace

bool isWebAddress(const QString& address)
{
    return webUrl(address).isValid();
}

bool openWebAddress(const QString& address)
{
    const QUrl url = webUrl(address);
    return url.isValid() && QDesktopServices::openUrl(url);
}

}  // namespace updatecheck
