#include "PluginRegistryPlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Where GStreamer puts its registry unless told otherwise: "gstreamer-1.0" in the user's
// cache folder, as GLib names it.
QString cacheRegistryFolder()
{
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    const QString base = cache.isEmpty() ? QDir::homePath() + QStringLiteral("/.cache") : cache;
    return base + QStringLiteral("/gstreamer-1.0");
}

// The registry GStreamer left in the cache folder, when there is one.
QString cacheRegistry()
{
    const QFileInfoList found = QDir(cacheRegistryFolder()).entryInfoList({QStringLiteral("registry.*.bin")}, QDir::Files);
    return found.size() == 1 ? found.first().absoluteFilePath() : QString();
}

bool hasRoom(const QString& folder)
{
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return false;
    return qint64(disk.f_bavail) * qint64(disk.f_frsize) >= PluginRegistryPlace::RoomBytes;
}

// Whether a registry can be written into folder, made where it is missing: its nearest
// folder that is there can be written and its disk has room.
bool canTakeRegistry(const QString& folder)
{
    QFileInfo existing(folder);
    while (!existing.exists() && !existing.isRoot())
        existing.setFile(existing.absolutePath());
    return existing.isDir() && ::access(QFile::encodeName(existing.absoluteFilePath()).constData(), W_OK) == 0
           && hasRoom(existing.absoluteFilePath());
}

// A folder of this user alone: no link, the user's, open to nobody else.
bool isPrivateFolder(const QString& folder)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime) && canTakeRegistry(runtime))
        return runtime;
    const QString own = QDir::tempPath() + QStringLiteral("/tavix-sound-%1").arg(::geteuid());
    if (::mkdir(QFile::encodeName(own).constData(), S_IRWXU) != 0 && errno != EEXIST)
        return QString();
    return isPrivateFolder(own) && canTakeRegistry(own) ? own : QString();
}

} // namespace

QString PluginRegistryPlace::chosen()
{
    if (qEnvironmentVariableIsSet("GST_REGISTRY") || qEnvironmentVariableIsSet("GST_REGISTRY_1_0"))
        return QString();
    if (canTakeRegistry(cacheRegistryFolder()))
        return QString();
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("/tavix-gstreamer-registry.%1.bin").arg(QSysInfo::buildCpuArchitecture());
}

void PluginRegistryPlace::apply()
{
    const QString registry = chosen();
    if (registry.isEmpty())
        return;
    // The first start begins with what the cache holds: a registry that is up to date
    // spares loading every plug-in, one that is not is mended as the cache's would be.
    const QString cached = cacheRegistry();
    if (!cached.isEmpty() && !QFileInfo::exists(registry))
        QFile::copy(cached, registry);
    qputenv("GST_REGISTRY", QFile::encodeName(registry));
}
