#include "Paths.h"

#include "TavixLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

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

// The share folder of the install the running program belongs to: <prefix>/share for a
// program in <prefix>/bin, and for a helper program in <share>/tavix/lib. Empty when the
// program lies elsewhere (a test, an uninstalled build) or no application runs yet.
static QString installedShareDir()
{
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    static QString found;
    static bool looked = false;
    if (looked || !QCoreApplication::instance())
        return found;
    looked = true;
    const QDir program(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {program.filePath(QStringLiteral("../share")), program.filePath(QStringLiteral("../.."))}) {
        if (QFileInfo(candidate + QStringLiteral("/tavix/lib")).isDir()) {
            found = QDir::cleanPath(candidate);
            break;
        }
    }
    return found;
}

QString Paths::shareDir()
{
    if (!shareOverride().isEmpty())
        return shareOverride();
    const QString fromEnvironment = qEnvironmentVariable("TAVIX_SHARE_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString installed = installedShareDir();
    return installed.isEmpty() ? QStringLiteral("/usr/share") : installed;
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

QString Paths::libraryDir()
{
    return shareDir() + QStringLiteral("/tavix/lib");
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

// Says once per process and folder that a runtime folder is passed over.
void reportPassedOver(const QString& folder, const QString& why)
{
    static QSet<QString> reported;
    if (reported.contains(folder + why))
        return;
    reported.insert(folder + why);
    tWarning().noquote() << QStringLiteral("The socket folder %1 %2; it is left as it is and the private folder "
                                           "in ~/.tavix is used").arg(folder, why);
}

// Whether folder is a directory of this user that nobody else can enter. A folder of
// the program's own (repair) has its mode repaired when only that is wrong; one the
// program did not make is never changed. A symbolic link is refused unless followLinks
// is set.
bool isOwnFolder(const QString& folder, bool followLinks, bool repair)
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
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 && !repair) {
        reportPassedOver(folder, QStringLiteral("is open to other users (mode %1)")
                                     .arg(QString::number(info.st_mode & 07777, 8)));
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
    Paths::makePrivateFolder(Paths::userDataDir());
    if (::mkdir(QFile::encodeName(folder).constData(), OwnerOnly) != 0 && errno != EEXIST) {
        tError() << "Cannot make the socket folder" << folder << ":" << ::strerror(errno);
        return QString();
    }
    if (!isOwnFolder(folder, false, true)) {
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
    if (!runtime.isEmpty() && isOwnFolder(runtime, true, false))
        folder = runtime;
    else
        folder = fallbackRuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

QString Paths::settingsFile()
{
    // Where QSettings puts it, named without opening a QSettings: that reads the file, and
    // whatever stands at the path must be looked at first.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Dravmoor/Tavix.conf");
}

namespace {

// Takes the access of others from path when the user owns it; logged when it changed. A
// link is left alone, and so is a file with another name: that name may lie anywhere, and
// its mode is the user's business there.
void tighten(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(bytes.constData(), &info) != 0 || info.st_uid != ::geteuid())
        return;
    if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode))
        return;
    if (S_ISREG(info.st_mode) && info.st_nlink > 1)
        return;
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return;
    const mode_t mode = info.st_mode & S_IRWXU & 07777;
    if (::chmod(bytes.constData(), mode) != 0) {
        tWarning() << "Cannot make" << path << "private:" << ::strerror(errno);
        return;
    }
    tInfo().noquote() << QStringLiteral("Made %1 private (mode %2, was %3)")
                             .arg(path, QString::number(mode, 8), QString::number(info.st_mode & 07777, 8));
}

} // namespace

bool Paths::makePrivateFolder(const QString& folder)
{
    const QByteArray bytes = QFile::encodeName(folder);
    if (!QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (!QFileInfo::exists(parent) && !makePrivateFolder(parent))
            return false;
        if (::mkdir(bytes.constData(), OwnerOnly) != 0 && errno != EEXIST) {
            tWarning() << "Cannot make the folder" << folder << ":" << ::strerror(errno);
            return false;
        }
    }
    tighten(folder);
    return QFileInfo(folder).isDir();
}

void Paths::keepUserFilesPrivate()
{
    const mode_t current = ::umask(0);
    ::umask(current | S_IRWXG | S_IRWXO);
    makePrivateFolder(userDataDir());
    QDirIterator entries(userDataDir(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        tighten(entries.next());
    const QString settings = settingsFile();
    tighten(QFileInfo(settings).absolutePath());
    tighten(settings);
}

QString Paths::homeFile(const QString& relative)
{
    return homeDir() + relative;
}

} // namespace Tavix
