#include "Paths.h"

#include "TavixLog.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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

QString Paths::poolOwnerLockFile()
{
    return QDir::toNativeSeparators(homeDir() + QStringLiteral("/.tavix/tavix_db.owner.lock"));
}

QString Paths::daemonLockFile()
{
    return QDir::toNativeSeparators(homeDir() + QStringLiteral("/.tavix/TavixDaemon.lock"));
}

QString Paths::daemonStateFile()
{
    return userDataDir() + QStringLiteral("/TavixDaemon.state");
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

QString Paths::addressBookFile()
{
    return userDataDir() + QStringLiteral("/contacts.vcf");
}

QString Paths::installedBackgroundsDir()
{
    return shareDir() + QStringLiteral("/tavix/backgrounds");
}

static QString binDir()
{
    const QString fromEnvironment = qEnvironmentVariable("TAVIX_BIN_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral("/usr/bin") : fromEnvironment;
}

QString Paths::mainProgram()
{
    return binDir() + QStringLiteral("/Tavix");
}

QString Paths::daemonProgram()
{
    return binDir() + QStringLiteral("/TavixDaemon");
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

QString Paths::recordingFile()
{
    return homeFile(QStringLiteral("/.tavix/tavix_recording.wav"));
}

QString Paths::speechFile()
{
    return socketPath(QStringLiteral("flite.wav"));
}

QString Paths::systemFile(const QString& absolutePath)
{
    const QString root = qEnvironmentVariable("TAVIX_SYSFS_ROOT");
    if (root.isEmpty())
        return absolutePath;
    return QDir::cleanPath(root + QLatin1Char('/') + absolutePath);
}

namespace {

const mode_t OwnerOnly = S_IRWXU;

// Whether folder is a directory of this user that nobody else can enter, repairing its
// mode when only that is wrong. A symbolic link is refused unless followLinks is set.
bool isOwnFolder(const QString& folder, bool followLinks)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat info {};
    const int result = followLinks ? ::stat(path.constData(), &info) : ::lstat(path.constData(), &info);
    if (result != 0) {
        tWarning() << "Cannot examine the socket folder" << folder << ":" << ::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        tWarning() << "The socket folder" << folder << "is not a folder";
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        tWarning() << "The socket folder" << folder << "belongs to another user (uid" << info.st_uid << ")";
        return false;
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        tWarning() << "The socket folder" << folder << "was open to other users (mode"
                   << QString::number(info.st_mode & 07777, 8) << "); making it private";
        if (::chmod(path.constData(), OwnerOnly) != 0) {
            tWarning() << "Cannot make" << folder << "private:" << ::strerror(errno);
            return false;
        }
    }
    return true;
}

// "run" under the per-user data folder, made for this user alone; empty when it is unsound.
QString fallbackRuntimeFolder()
{
    const QString folder = Paths::userDataDir() + QStringLiteral("/run");
    QDir().mkpath(Paths::userDataDir());
    if (::mkdir(QFile::encodeName(folder).constData(), OwnerOnly) != 0 && errno != EEXIST) {
        tError() << "Cannot make the socket folder" << folder << ":" << ::strerror(errno);
        return QString();
    }
    if (!isOwnFolder(folder, false)) {
        tError() << "No private folder for local sockets; refusing" << folder;
        return QString();
    }
    return folder;
}

} // namespace

QString Paths::socketPath(const QString& name)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString folder;
    if (!runtime.isEmpty() && isOwnFolder(runtime, true))
        folder = runtime;
    else
        folder = fallbackRuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

QString Paths::homeFile(const QString& relative)
{
    return homeDir() + relative;
}

} // namespace Tavix
