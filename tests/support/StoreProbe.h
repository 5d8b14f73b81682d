#ifndef TAVIX_TEST_STOREPROBE_H
#define TAVIX_TEST_STOREPROBE_H

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Reads a store file with plain SQLite, as a person would look into it after a program
// wrote it: a connection of its own, opened for one statement and closed again.
class StoreProbe
{
public:
    // The rows of a statement, each a map of column to value; empty when it fails.
    static QList<QVariantMap> rows(const QString& path, const QString& sql);
    // The first column of the first row; invalid when there is none.
    static QVariant cell(const QString& path, const QString& sql);
};

#endif
