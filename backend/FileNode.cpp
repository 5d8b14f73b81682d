/*
 * Looks up a path's device and inode and turns the pair into text and back. A failed lookup or a
 * malformed text gives the default, invalid node.
 */
#include "FileNode.h"

#include <QFile>
#include <QStringList>

#include <sys/stat.h>

namespace Tavix {

FileNode FileNode::at(const QString& path)
{
    FileNode node;
    struct stat status = {};
    // stat() follows links, so a link and its target give the same node.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return node;
    node.valid = true;
    node.device = status.st_dev;
    node.inode = status.st_ino;
    return node;
}

QString FileNode::toText() const
{
    if (!valid)
        return QString();
    return QString::number(quint64(device)) + QLatin1Char(':') + QString::number(quint64(inode));
}

FileNode FileNode::fromText(const QString& text)
{
    FileNode node;
    const QStringList parts = text.split(QLatin1Char(':'));
    // "2049:77" has two parts; an empty text splits into one and "5:6:7" into three.
    if (parts.size() != 2)
        return node;
    bool deviceOk = false;
    bool inodeOk = false;
    const quint64 device = parts.at(0).toULongLong(&deviceOk);
    const quint64 inode = parts.at(1).toULongLong(&inodeOk);
    if (!deviceOk || !inodeOk)
        return node;
    node.valid = true;
    node.device = dev_t(device);
    node.inode = ino_t(inode);
    return node;
}

} // namespace Tavix
