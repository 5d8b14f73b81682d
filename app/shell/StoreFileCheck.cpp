/*
 * Judges a path by what is on disk (existence, kind, size and first bytes), opening the file
 * read-only, so that a refused file is never written to.
 */
#include "StoreFileCheck.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The first 16 bytes of every SQLite 3 database file.
const QByteArray SqliteHeader("SQLite format 3\0", 16);

bool fail(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

} // namespace

bool StoreFileCheck::mayOpen(const QString& path, QString* reason)
{
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    if (!info.isFile())
        return fail(reason, QStringLiteral("it is not a file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(reason, file.errorString());
    if (file.size() == 0)
        return true;
    // A file shorter than 16 bytes reads back as a shorter array, so it is refused as well.
    if (file.read(SqliteHeader.size()) != SqliteHeader)
        return fail(reason, QStringLiteral("it is not a task database"));
    return true;
}
