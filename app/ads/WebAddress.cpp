/*
 * Lets only http and https addresses with a host through to the desktop's handler for opening.
 */
#include "WebAddress.h"

#include "BannerLog.h"

#include <QDesktopServices>

namespace BannerAdFramework {

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool openWebAddress(const QUrl& url)
{
    if (!isWebAddress(url)) {
        // Only the scheme goes to the log, or a placeholder when there is none, not the address
        // itself.
        const QString scheme = url.scheme().isEmpty() ? QStringLiteral("(none)") : url.scheme();
        bannerWarning().noquote()
            << QStringLiteral("Not opening an address of scheme %1: only http and https addresses open.").arg(scheme);
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace BannerAdFramework
