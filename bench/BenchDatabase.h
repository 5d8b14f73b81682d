#ifndef TAVIX_BENCHDATABASE_H
#define TAVIX_BENCHDATABASE_H

#include <QString>

struct sqlite3;

// A task database with the real schema and the given number of tasks, each with 3 fields
// and 1 alarm, written with the bare SQLite C API. False (logged) on failure.
bool generateTaskDatabase(const QString& path, int tasks);

// Runs one statement; false, with the statement and the error on stderr, on failure.
bool executeSql(sqlite3* db, const char* sql);

#endif
