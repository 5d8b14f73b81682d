#include "OnDemandPlugin.h"

#include "Paths.h"
#include "TavixLog.h"

#include <QDir>
#include <QHash>
#include <QPluginLoader>
#include <QPointer>

QObject* OnDemandPlugin::instance(const QString& fileName)
{
    // Tried files, by path, and their root objects (null for a file that failed). A
    // library folder moved by a test is a new file.
    static QHash<QString, QPointer<QObject>> loaded;
    const QString path = QDir(Tavix::Paths::libraryDir()).filePath(fileName);
    const auto found = loaded.constFind(path);
    if (found != loaded.constEnd())
        return found.value();
    QPluginLoader loader(path);
    QObject* root = loader.instance();
    if (!root)
        tError().noquote() << QStringLiteral("The plug-in %1 cannot be loaded: %2").arg(path, loader.errorString());
    loaded.insert(path, root);
    return root;
}
