/*
 * Mounts a tmpfs over a folder on construction, writes it full on request, and unmounts it on
 * destruction if the mount succeeded.
 */
#include "SmallDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallDisk::SmallDisk(const QString& folder, const QString& size)
    : m_folder(folder)
{
    QDir().mkpath(folder);
    const QByteArray options = QStringLiteral("size=%1,mode=0700").arg(size).toLatin1();
    m_mounted = ::mount("tavix-small-disk", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH takes the mount out of the tree even while a program still has files open there.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool SmallDisk::fill(const QString& fileName) const
{
    const QByteArray path = QFile::encodeName(m_folder + QLatin1Char('/') + fileName);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // Kept before the next loop and close() can change errno; a write that ended for another
    // reason gives false.
    const bool full = errno == ENOSPC;
    // The last partial page too.
    while (::write(fd, block.constData(), 1) > 0) {
    }
    ::close(fd);
    return full;
}
