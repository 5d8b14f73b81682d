#ifndef TAVIX_BENCHSUPPORT_H
#define TAVIX_BENCHSUPPORT_H

#include <QString>

#include <algorithm>
#include <vector>

struct sqlite3;

// A task database with the real schema and the given number of tasks, each with 3 fields
// and 1 alarm, written with the bare SQLite C API. False (logged) on failure.
bool generateTaskDatabase(const QString& path, int tasks);

// Runs one statement; false, with the statement and the error on stderr, on failure.
bool executeSql(sqlite3* db, const char* sql);

// The number of runs given as the first argument, else 5. Points the share folder at the
// build's staged data unless TAVIX_SHARE_DIR names one.
int prepareBench(int argc, char** argv, const char* stagedShareDir);

template<typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

#endif
