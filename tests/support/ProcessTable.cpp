/*
 * Answers questions about running processes by walking the numbered folders of /proc. Both queries
 * start from processIds() and look at one process after the other, so the result is no snapshot: a
 * process may come or go during the walk.
 */
#include "ProcessTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QList<qint64> processIds()
{
    QList<qint64> ids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && pid > 0)
            ids.append(pid);
    }
    return ids;
}

} // namespace

QList<qint64> ProcessTable::holdersOf(const QString& path)
{
    QList<qint64> holders;
    // The links below /proc/<pid>/fd name resolved paths, so a path through a symbolic link has to
    // be resolved before comparing.
    const QString file = QFileInfo(path).canonicalFilePath();
    for (qint64 pid : processIds()) {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            if (fd.symLinkTarget() == file) {
                holders.append(pid);
                // A process with several descriptors on the file is listed once.
                break;
            }
        }
    }
    return holders;
}

QList<qint64> ProcessTable::childrenOf(qint64 pid)
{
    QList<qint64> children;
    // The closing newline ends the number: without it parent 12 would also match "PPid: 123".
    const QByteArray parent = "PPid:\t" + QByteArray::number(pid) + '\n';
    for (qint64 child : processIds()) {
        QFile status(QStringLiteral("/proc/%1/status").arg(child));
        if (status.open(QIODevice::ReadOnly) && status.readAll().contains(parent))
            children.append(child);
    }
    return children;
}
