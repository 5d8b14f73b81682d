#include "SettingsLock.h"

#include "FailureNotice.h"
#include "ForeignNode.h"

#include <QFile>
#include <QLockFile>
#include <QObject>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A lock file holds a process id, a program name and a host name.
const qint64 LockFileLimit = 4096;

// The failure's cause, one per lock path.
QString causeOf(const QString& lockPath)
{
    return QStringLiteral("settings lock ") + lockPath;
}

// What stands at the lock's path where only a small lock file of the user's belongs.
QString kindOf(const QString& path, const struct stat& info)
{
    const QString foreign = Tavix::foreignNodeKind(path, info);
    if (!foreign.isEmpty())
        return foreign;
    if (qint64(info.st_size) > LockFileLimit)
        return QStringLiteral("a file of %1 bytes, no lock").arg(qint64(info.st_size));
    return QString();
}

} // namespace

SettingsLock::SettingsLock(const QString& settingsPath)
    : m_path(settingsPath + QStringLiteral(".lock"))
{
}

QString SettingsLock::problem() const
{
    // The lock takes a second lock of its own ("<lock>.rmlock") to clear a stale one.
    for (const QString& path : {m_path, m_path + QStringLiteral(".rmlock")}) {
        struct stat info = {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                continue;
            return QStringLiteral("%1 cannot be examined (%2)").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        }
        const QString kind = kindOf(path, info);
        if (!kind.isEmpty())
            return path == m_path ? kind + QStringLiteral(" is in its place") : kind + QStringLiteral(" is at ") + path;
    }
    return QString();
}

bool SettingsLock::mayWrite()
{
    QString found = problem();
    if (found.isEmpty()) {
        // A lock of a live writer is waited for a while; a stale one (its holder gone, or
        // no lock in it and older than the wait) is cleared. Taken and given back at once:
        // QSettings takes it again for its write.
        QLockFile probe(m_path);
        probe.setStaleLockTime(WaitLimitMs);
        const bool taken = probe.tryLock(WaitLimitMs);
        if (taken)
            probe.unlock();
        // A lock that cannot be made at all (its folder is not there yet, no access) fails
        // QSettings at once too, with nothing to wait on: the write itself tells.
        if (taken || probe.error() != QLockFile::LockFailedError) {
            Tavix::FailureNotice::ended(causeOf(m_path), QObject::tr("Tavix saves its settings again."));
            return true;
        }
        found = QStringLiteral("another program holds it for more than %1 ms").arg(WaitLimitMs);
    }
    const QString line = QStringLiteral("The settings are not saved: %1 is the settings' lock file, and %2; it is "
                                        "left as it is.")
                             .arg(m_path, found);
    Tavix::FailureNotice::failed(causeOf(m_path),
                                 QObject::tr("Tavix cannot save its settings: something that is no lock of "
                                             "Tavix stands at %1. Remove it, and the settings are saved again.")
                                     .arg(m_path),
                                 line);
    return false;
}
