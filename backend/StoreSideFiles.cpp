#include "StoreSideFiles.h"

#include "ForeignNode.h"
#include "PathLog.h"
#include "TavixLog.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace Tavix {

namespace {

// The problems logged per store, until the store is found sound again.
PathLog& reported()
{
    static PathLog log;
    return log;
}

// Why the side file at path keeps the store closed, empty when it does not.
QString problemAt(const QString& path)
{
    const QString kind = StoreSideFiles::nodeAt(path);
    return kind.isEmpty() ? QString() : QStringLiteral("%1 is at %2").arg(kind, path);
}

// Whether the regular file at path holds anything, and its first byte when it does. SQLite
// zeroes a kept journal's header once it is done with it.
bool firstByte(const QString& path, char* byte)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && file.getChar(byte);
}

bool exists(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

QString StoreSideFiles::nodeAt(const QString& sidePath)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(sidePath).constData(), &info) != 0) {
        if (errno == ENOENT)
            return QString();
        return QStringLiteral("something that cannot be examined (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    return foreignNodeKind(sidePath, info);
}

QStringList StoreSideFiles::paths(const QString& storePath)
{
    return {storePath + QStringLiteral("-journal"), storePath + QStringLiteral("-wal"),
            storePath + QStringLiteral("-shm")};
}

QString StoreSideFiles::problem(const QString& storePath)
{
    for (const QString& path : paths(storePath)) {
        const QString found = problemAt(path);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

bool StoreSideFiles::logInUse(const QString& storePath)
{
    struct stat index = {};
    if (::lstat(QFile::encodeName(paths(storePath).at(2)).constData(), &index) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return true; // nothing to tell by: the log stays
    const QByteArray node = QStringLiteral("%1:%2:%3")
                                .arg(major(index.st_dev), 2, 16, QLatin1Char('0'))
                                .arg(minor(index.st_dev), 2, 16, QLatin1Char('0'))
                                .arg(quint64(index.st_ino))
                                .toLatin1();
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    // "1: POSIX  ADVISORY  READ 1234 08:01:5678 128 128"; a waiter's line has "->".
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() >= 8 && !line.contains("->") && words.at(5) == node && words.at(4) != self)
            return true;
    }
    return false;
}

QString StoreSideFiles::setAsideLog(const QString& storePath)
{
    const QStringList sides = paths(storePath);
    const QString aside = QStringLiteral("%1.of-a-replaced-store-%2")
                              .arg(sides.at(1), QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")));
    if (!QFile::rename(sides.at(1), aside))
        return QString();
    QFile::remove(sides.at(2));
    return aside;
}

QString StoreSideFiles::leftover(const QString& storePath)
{
    const QStringList sides = paths(storePath);
    char byte = 0;
    if (firstByte(sides.at(0), &byte) && byte != 0)
        return QStringLiteral("a rollback journal of another file is at %1").arg(sides.at(0));
    // Opened whatever it holds: even an empty log another program keeps open gets its
    // next frames, which a connection to the new file would read.
    if (exists(sides.at(1)))
        return QStringLiteral("a write-ahead log of another file is at %1").arg(sides.at(1));
    return QString();
}

bool StoreSideFiles::vet(const QString& storePath, QString* problem)
{
    const QString found = StoreSideFiles::problem(storePath);
    if (problem)
        *problem = found;
    if (found.isEmpty()) {
        reported().forget(storePath);
        return true;
    }
    if (reported().firstTime(storePath, found))
        tError().noquote() << QStringLiteral("The task store %1 is not opened: %2, which SQLite would open with it; "
                                             "it is left as it is.")
                                  .arg(storePath, found);
    return false;
}

} // namespace Tavix
