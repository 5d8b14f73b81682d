#ifndef TAVIX_DUEALARMS_H
#define TAVIX_DUEALARMS_H

#include <QDateTime>
#include <QList>
#include <QString>

class QSqlQuery;

// The one statement of an alarm pass: the first alarm of every task that may ring. A
// task's first alarm is its lowest alarm_id not marked deleted; it may ring when it is
// active, its task is a live task (not done, not deleted, no recurrence sample) and its
// time lies within the asked span. Stored times are UTC texts and compare as text.
class DueAlarms
{
public:
    struct Entry {
        int todoId = 0;
        int alarmId = 0;
        QDateTime alarmTime; // UTC
    };

    // Runs on the given statement of the checker's connection; the statement is prepared
    // once and reused by every pass.
    explicit DueAlarms(QSqlQuery* query);

    // The first alarms with from <= time <= until (an invalid from: no lower bound), in
    // ascending task id. False after logging when the statement failed.
    bool select(const QDateTime& from, const QDateTime& until, QList<Entry>* out);

    // The first alarm of one task, active or not; false when it has none (or on an error).
    bool firstAlarmOf(int todoId, int* alarmId, QString* storedTime);

    // The statement, for the benchmark's bare reference run.
    static QString statement(bool bounded);

private:
    QSqlQuery* query;
};

#endif
