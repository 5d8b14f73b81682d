/*
 * Puts into words why a node is not a plain file of the user's own. foreignNodeKind() tests for a
 * link, then the type, the owner and the number of names, and the first that applies gives the
 * answer.
 */
#include "ForeignNode.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace Tavix {

QString specialNodeKind(const struct stat& info)
{
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("a named pipe");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("a device");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("a link");
    // A regular file would end up here too, so callers test S_ISREG first.
    return QStringLiteral("no regular file");
}

QString foreignNodeKind(const QString& path, const struct stat& info)
{
    if (S_ISLNK(info.st_mode)) {
        struct stat end = {};
        // info describes the link itself, so its target is looked up here. Any failure reads as
        // missing, even a folder on the way that may not be searched.
        if (::stat(QFile::encodeName(path).constData(), &end) != 0)
            return QStringLiteral("a link to a missing file");
        return QStringLiteral("a link (to %1)").arg(QFile::symLinkTarget(path));
    }
    if (!S_ISREG(info.st_mode))
        return specialNodeKind(info);
    if (info.st_uid != ::geteuid())
        return QStringLiteral("a file of another user (uid %1)").arg(info.st_uid);
    // Folders often count several links, but they have returned above.
    if (info.st_nlink > 1)
        return QStringLiteral("a hard link to another file (%1 names)").arg(qulonglong(info.st_nlink));
    return QString();
}

} // namespace Tavix
