#include "DesktopMail.h"

#include "BusKit.h"
#include "Paths.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QPluginLoader>
#include <QUrl>

namespace DesktopMail {

namespace {

// The bus plug-in, tried once; the program's own notes share the loaded file.
BusKit* bus()
{
    static QObject* const root = [] {
        QPluginLoader loader(QDir(Tavix::Paths::libraryDir()).filePath(QStringLiteral("libtavix-bus.so")));
        QObject* instance = loader.instance();
        if (!instance)
            qWarning().noquote() << QStringLiteral("The plug-in %1 cannot be loaded: %2")
                                        .arg(loader.fileName(), loader.errorString());
        return instance;
    }();
    return qobject_cast<BusKit*>(root);
}

} // namespace

bool serviceAvailable()
{
    BusKit* kit = bus();
    return kit && kit->mailServiceAvailable();
}

bool sendToService(const QString& url, int timeoutMs, QString* errorName, QString* errorMessage)
{
    BusKit* kit = bus();
    if (!kit) {
        *errorName = QStringLiteral("libtavix-bus.so");
        *errorMessage = QStringLiteral("The bus plug-in is missing.");
        return false;
    }
    return kit->sendMailTo(url, timeoutMs, errorName, errorMessage);
}

bool openMailUrl(const QString& url)
{
    return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

} // namespace DesktopMail
