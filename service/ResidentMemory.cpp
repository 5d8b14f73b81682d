#include "ResidentMemory.h"

#include <QFile>
#include <QVector>

#include <malloc.h>
#include <sys/mman.h>

namespace {

struct Mapping {
    quintptr start = 0;
    quintptr end = 0;
    bool fileOnly = false; // read-only, of a file, with no page of the process's own
    qint64 residentKiB = 0;
};

// "Name:   123 kB" as 123.
qint64 kilobytes(const QByteArray& line)
{
    const QList<QByteArray> words = line.simplified().split(' ');
    return words.value(1).toLongLong();
}

// The mappings of /proc/self/smaps that may be dropped, with what they hold now.
bool readMappings(QVector<Mapping>* mappings)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = smaps.readAll().split('\n');
    Mapping* current = nullptr;
    for (const QByteArray& line : lines) {
        const int colon = line.indexOf(':');
        const int space = line.indexOf(' ');
        if (space > 0 && (colon < 0 || colon > space)) {
            // "start-end perms offset dev inode [path]" opens a mapping.
            const QList<QByteArray> fields = line.simplified().split(' ');
            const QList<QByteArray> range = fields.value(0).split('-');
            const QByteArray permissions = fields.value(1);
            mappings->append(Mapping());
            current = &mappings->last();
            current->start = quintptr(range.value(0).toULongLong(nullptr, 16));
            current->end = quintptr(range.value(1).toULongLong(nullptr, 16));
            current->fileOnly = fields.size() == 6 && fields.at(5).startsWith('/') && permissions.size() == 4
                                && permissions.at(0) == 'r' && permissions.at(1) == '-';
        } else if (current && line.startsWith("Rss:")) {
            current->residentKiB = kilobytes(line);
        } else if (current && (line.startsWith("Anonymous:") || line.startsWith("Swap:"))) {
            // Copies the process wrote, in memory or swapped out: they would be lost.
            if (kilobytes(line) != 0)
                current->fileOnly = false;
        }
    }
    return true;
}

} // namespace

qint64 ResidentMemory::giveBack()
{
    QVector<Mapping> mappings;
    const bool read = readMappings(&mappings);
    qint64 given = 0;
    for (const Mapping& mapping : qAsConst(mappings)) {
        if (!mapping.fileOnly || mapping.residentKiB == 0 || mapping.end <= mapping.start)
            continue;
        if (::madvise(reinterpret_cast<void*>(mapping.start), mapping.end - mapping.start, MADV_DONTNEED) == 0)
            given += mapping.residentKiB;
    }
    mappings = QVector<Mapping>();
    // Last: the map's text is freed by then.
    ::malloc_trim(0);
    return read ? given : -1;
}
