#ifndef TAVIX_FLATSTORE_H
#define TAVIX_FLATSTORE_H

#include <QDateTime>
#include <QString>

#include <vector>

class QSqlDatabase;

// The rows of the store as plain values: what any program reading this file must build.
struct FlatTask {
    int id;
    QDateTime start, end;
    QString zone;
    QDateTime modified, created;
    int status;
    bool done;
    QString note, format;
    int recurrenceId;
    bool sample;
};
struct FlatField {
    int id, taskId, typeId;
    QDateTime modified;
    QString value, dbId, contactId;
};
struct FlatAlarm {
    int id, taskId;
    QDateTime modified, time;
    bool active;
    int snooze, interval;
};
struct FlatRule {
    int id, sampleId;
    QDateTime modified;
    bool active;
    int repeats, every;
    QString on;
    QDateTime rangeStart, rangeEnd, instancing;
};
struct FlatType {
    int id;
    QDateTime modified;
    QString name;
};
struct FlatBinary {
    int id, taskId;
    QDateTime modified;
    QString note;
    int type, size;
};
struct FlatStore {
    std::vector<FlatAlarm> alarms;
    std::vector<FlatBinary> binaries;
    std::vector<FlatField> fields;
    std::vector<FlatType> types;
    std::vector<FlatRule> rules;
    std::vector<FlatTask> samples;
    std::vector<FlatTask> tasks;
};

// The Qt floor of a store's load: the rows the pool loads, with the loader's statements,
// read through QSQLITE into flat structs with every date parsed. The connection is open
// before, as the pool's is.
FlatStore readFlatStore(QSqlDatabase& db);

#endif
