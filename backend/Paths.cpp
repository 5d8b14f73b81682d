#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Tavix {

static QString& shareOverride()
{
    static QString dir;
    return dir;
}

QString Paths::shareDir()
{
    if (!shareOverride().isEmpty())
        return shareOverride();
    const QString fromEnvironment = qEnvironmentVariable("TAVIX_SHARE_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral("/usr/share") : fromEnvironment;
}

void Paths::setShareDirOverride(const QString& dir)
{
    shareOverride() = dir;
}

QString Paths::homeDir()
{
    return QDir::homePath();
}

QString Paths::userDataDir()
{
    return QDir::toNativeSeparators(homeDir() + QStringLiteral("/.tavix"));
}

QString Paths::databaseFile()
{
    return QDir::toNativeSeparators(homeDir() + QStringLiteral("/.tavix/tavix_db.sqlite"));
}

QString Paths::databaseSetupScript()
{
    return QDir::toNativeSeparators(shareDir() + QStringLiteral("/tavix-backend/db/")
                                    + QStringLiteral("/tavix_lite_db.sql"));
}

QString Paths::pluginDir()
{
    return shareDir() + QStringLiteral("/tavix/plugins");
}

QString Paths::installedBackgroundsDir()
{
    return shareDir() + QStringLiteral("/tavix/backgrounds");
}

QString Paths::settingsDatabaseFile()
{
    return homeFile(QStringLiteral("/.tavix/todoDB"));
}

QString Paths::syncCertificateFile()
{
    return QDir::toNativeSeparators(homeFile(QStringLiteral("/.tavix/cert")));
}

QString Paths::alarmSoundFile()
{
    return homeFile(QStringLiteral("/.tavix/ring-ring.ogg"));
}

QString Paths::socketPath(const QString& name)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo runtimeInfo(runtime);
    if (!runtime.isEmpty() && runtimeInfo.isDir() && runtimeInfo.isWritable())
        return runtime + QLatin1Char('/') + name;

    const QString folder = userDataDir() + QStringLiteral("/run");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner);
    return folder + QLatin1Char('/') + name;
}

QString Paths::homeFile(const QString& relative)
{
    return homeDir() + relative;
}

} // namespace Tavix
