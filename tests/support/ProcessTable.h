#ifndef TAVIX_PROCESSTABLE_H
#define TAVIX_PROCESSTABLE_H

#include <QList>
#include <QString>

// What /proc tells of the machine's other processes.
class ProcessTable
{
public:
    // The processes that hold the file at path open.
    static QList<qint64> holdersOf(const QString& path);
    // The processes whose parent is pid.
    static QList<qint64> childrenOf(qint64 pid);
};

#endif
