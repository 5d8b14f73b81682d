#ifndef TAVIX_DUEALARMS_H
#define TAVIX_DUEALARMS_H

#include <QDateTime>
#include <QList>
#include <QSqlQuery>
#include <QString>

class QSqlDatabase;

// The statements of an alarm pass: the first alarm of every task that may ring. A task's
// first alarm is its lowest alarm_id not marked deleted; it may ring when it is active,
// its task is a live task (not done, not deleted, no recurrence sample) and its time lies
// within the asked span. Stored times are UTC texts and compare as text.
//
// Each statement is prepared once, on first use, and reused by every pass; all of them
// must go before their connection does.
class DueAlarms
{
public:
    struct Entry {
        int todoId = 0;
        int alarmId = 0;
        QDateTime alarmTime; // UTC
    };

    explicit DueAlarms(const QSqlDatabase& database);

    // How far past its instant a look for the next alarm goes (its horizon): only the
    // alarms that near meet their task and the test of the first alarm. Without an alarm
    // that near, the service wakes once at the horizon and looks again.
    static constexpr int LookAheadSecs = 3600;

    // The first alarms with from <= time <= until (an invalid from: no lower bound), in
    // ascending task id. False after logging when the statement failed. The same look
    // finds the next alarm after until, up to the horizon, and keeps it for nextAfter().
    bool select(const QDateTime& from, const QDateTime& until, QList<Entry>* out);

    // The earliest time after the given instant at which a first alarm may ring; where
    // none rings up to the horizon, the horizon, at which to look again. False after
    // logging when the statement failed. The answer is kept while the file holds what it
    // held: a later instant before the kept answer gets it again without a new look.
    bool nextAfter(const QDateTime& after, QDateTime* next);

    // The first alarm of one task, active or not; false when it has none (or on an error).
    bool firstAlarmOf(int todoId, int* alarmId, QString* storedTime);

    // What the file holds, as far as this connection can tell: it moves with the commits of
    // every other connection and the rows this one changed. Empty when it cannot be read.
    QString fileVersion();

    // The file's version that the last answer of select() or nextAfter() was found on
    // (as fileVersion() gives it); empty before the first and after a failed look.
    QString answeredVersion() const { return seenVersion; }

    // The plain statement of the due first alarms, for the benchmark's bare reference run.
    static QString statement(bool bounded);

private:
    enum Kind { Bounded, Unbounded, Next, FirstOf, Version, KindCount };
    // The statement of a pass: one row, the due alarms as text and the next alarm's time.
    static QString passStatement(bool bounded);
    // The statement of that kind, prepared; nullptr after logging when it cannot be.
    QSqlQuery* prepared(Kind kind);

    QSqlQuery queries[KindCount];
    bool ready[KindCount] = {};

    // The last answer of nextAfter() and what it was found on.
    struct KeptNext {
        bool valid = false;
        QDateTime after;
        QDateTime next;
        QDateTime horizon;
        QString version;
    } kept;
    QString seenVersion;
};

#endif
