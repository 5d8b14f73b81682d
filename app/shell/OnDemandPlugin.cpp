/*
 * Loads a plug-in from the library directory on first request and hands out the same root object
 * afterwards.
 */
#include "OnDemandPlugin.h"

#include "Paths.h"
#include "TavixLog.h"

#include <QDir>
#include <QHash>
#include <QPluginLoader>
#include <QPointer>

QObject* OnDemandPlugin::instance(const QString& fileName)
{
    // Tried files and their root objects (null for a file that failed).
    static QHash<QString, QPointer<QObject>> loaded;
    // A failed file is found here too, as null, so it is neither retried nor logged again until
    // the program restarts.
    const auto found = loaded.constFind(fileName);
    if (found != loaded.constEnd())
        return found.value();
    const QString path = QDir(Tavix::Paths::libraryDir()).filePath(fileName);
    QPluginLoader loader(path);
    QObject* root = loader.instance();
    if (!root)
        tError().noquote() << QStringLiteral("The plug-in %1 cannot be loaded: %2").arg(path, loader.errorString());
    loaded.insert(fileName, root);
    return root;
}
