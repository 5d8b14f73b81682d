#include "DueAlarms.h"

#include "DateText.h"
#include "StoreHeldNotice.h"
#include "TavixLog.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>

#include <algorithm>

namespace {

// The stored form is "yyyy-MM-dd HH:mm:ss.zzz"; the SQL driver's ISO form
// ("yyyy-MM-ddTHH:mm:ss.zzzZ") is brought to it before comparing.
const char* const ComparableTime = "substr(replace(a.alarm_time, 'T', ' '), 1, 23)";

#define RINGABLE_JOIN "FROM ALARM a JOIN TODO_PROJECT t ON t.todo_id = a.todo_id "
// An alarm a of a task t that may ring: the task is open and the alarm is its first.
#define RINGABLE_TASK_TERMS                                                                                   \
    "t.is_done = 0 AND t.is_deleted = 0 AND t.is_sample = 0 "                                                 \
    "AND NOT EXISTS (SELECT 1 FROM ALARM b WHERE b.todo_id = a.todo_id AND b.alarm_id < a.alarm_id "         \
    "AND b.is_deleted = 0) "
#define RINGABLE_TERMS "a.is_active = 1 AND a.is_deleted = 0 AND " RINGABLE_TASK_TERMS

const char* const RingableFirstAlarm = RINGABLE_JOIN "WHERE " RINGABLE_TERMS;
const char* const RingableTerms = RINGABLE_TERMS;
const char* const RingableJoin = RINGABLE_JOIN;
const char* const RingableTaskTerms = RINGABLE_TASK_TERMS;

void reportFailure(const QSqlQuery& query, const char* what)
{
    // Another program holding the store is one wait, told once, whatever fails on it.
    if (StoreHeldNotice::refused(query.lastError()))
        return;
    tError() << what;
    tError() << "\"" + query.lastError().text() + "\"";
    tError() << "\"" + query.lastQuery() + "\"";
}

} // namespace

DueAlarms::DueAlarms(const QSqlDatabase& database)
{
    for (QSqlQuery& query : queries) {
        query = QSqlQuery(database);
        query.setForwardOnly(true);
    }
}

QString DueAlarms::statement(bool bounded)
{
    QString text = QStringLiteral("SELECT a.todo_id, a.alarm_id, a.alarm_time ") + QLatin1String(RingableFirstAlarm)
                   + QStringLiteral("AND %1 <= :until ");
    if (bounded)
        text += QStringLiteral("AND %1 >= :from ");
    text += QStringLiteral("ORDER BY a.todo_id");
    return text.arg(QLatin1String(ComparableTime));
}

QString DueAlarms::passStatement(bool bounded)
{
    // One look at the alarms up to the horizon, one row: the due ringable ones as items of
    // todo, alarm and time (apart by unit separators, items by record separators), and the
    // earliest ringable time after until. The lower bound :low is the earlier of from and
    // until, so that the next alarm is found even when the clock went back before from.
    //
    // The inner look reads each alarm once and brings its time to the stored form once: the
    // outer one only compares what it yields (its LIMIT keeps SQLite from folding it into the
    // outer one, which would bring the time to its form again at each comparison). Stored
    // times of either form begin with their date, so the rows dated outside the days of the
    // span (:fromDay up to, not including, :beforeDay) are passed over on the raw text first:
    // in a large store most alarms lie on other days.
    //
    // Only a due alarm meets its task and the test of the first alarm in the look. For the
    // next one, the look takes the soonest active alarm after until, which is the answer
    // when it may ring: a store with many alarms in the coming hour is not joined to its
    // tasks row by row. Where that alarm may not ring (its task is done, say), a second
    // look finds the earliest one that may.
    const auto ringable = [](const QString& alarm) {
        return QStringLiteral("EXISTS (SELECT 1 FROM TODO_PROJECT t WHERE t.todo_id = %1.todo_id AND t.is_done = 0 "
                              "AND t.is_deleted = 0 AND t.is_sample = 0) "
                              "AND NOT EXISTS (SELECT 1 FROM ALARM b WHERE b.todo_id = %1.todo_id "
                              "AND b.alarm_id < %1.alarm_id AND b.is_deleted = 0)")
            .arg(alarm);
    };
    const QString days = bounded ? QStringLiteral("a.alarm_time < :beforeDay AND a.alarm_time >= :fromDay ")
                                 : QStringLiteral("a.alarm_time < :beforeDay ");
    const QString due = bounded ? QStringLiteral("r.at <= :until AND r.at >= :from") : QStringLiteral("r.at <= :until");
    const QString span = bounded ? QStringLiteral("r.at <= :horizon AND r.at >= :low") : QStringLiteral("r.at <= :horizon");
    const QString ringableNext = (QStringLiteral("(SELECT MIN(%1) ") + QLatin1String(RingableJoin)
                                  + QStringLiteral("WHERE %1 > :until AND %1 <= :horizon AND ")
                                  + QLatin1String(RingableTerms) + QStringLiteral(")"))
                                     .arg(QLatin1String(ComparableTime));
    // The soonest alarm's id is the row of its MIN(), as SQLite gives a bare column.
    // The file's version (as fileVersion() gives it) comes with the rows it was read from.
    return QStringLiteral("SELECT due, CASE WHEN soonest IS NULL THEN NULL "
                          "WHEN EXISTS (SELECT 1 FROM ALARM a WHERE a.alarm_id = soonest_id AND ")
           + ringable(QStringLiteral("a")) + QStringLiteral(") THEN soonest ELSE ") + ringableNext
           + QStringLiteral(" END, (SELECT data_version FROM pragma_data_version), total_changes() "
                            "FROM (SELECT group_concat(CASE WHEN ") + due + QStringLiteral(" AND ")
           + ringable(QStringLiteral("r"))
           + QStringLiteral(" THEN r.todo_id || char(31) || r.alarm_id || char(31) || r.alarm_time END, char(30)) "
                            "AS due, MIN(CASE WHEN r.at > :until THEN r.at END) AS soonest, r.alarm_id AS soonest_id "
                            "FROM (SELECT a.todo_id, a.alarm_id, a.alarm_time, ")
           + QLatin1String(ComparableTime) + QStringLiteral(" AS at FROM ALARM a WHERE ") + days
           + QStringLiteral("AND a.is_active = 1 AND a.is_deleted = 0 LIMIT -1) r WHERE ") + span + QStringLiteral(")");
}

QSqlQuery* DueAlarms::prepared(Kind kind)
{
    QSqlQuery& query = queries[kind];
    if (ready[kind])
        return &query;
    QString text;
    switch (kind) {
    case Bounded: text = passStatement(true); break;
    case Unbounded: text = passStatement(false); break;
    case Next:
        // As in a pass: each alarm of the span's days read once, its time brought to the
        // stored form once, and only those in the span meet their task.
        text = (QStringLiteral("SELECT MIN(a.at) FROM (SELECT a.todo_id, a.alarm_id, %1 AS at FROM ALARM a "
                               "WHERE a.alarm_time < :beforeDay AND a.alarm_time >= :afterDay "
                               "AND a.is_active = 1 AND a.is_deleted = 0 LIMIT -1) a "
                               "JOIN TODO_PROJECT t ON t.todo_id = a.todo_id "
                               "WHERE a.at > :after AND a.at <= :horizon AND ")
                + QLatin1String(RingableTaskTerms))
                   .arg(QLatin1String(ComparableTime));
        break;
    case FirstOf:
        text = QStringLiteral("SELECT alarm_id, alarm_time FROM ALARM WHERE todo_id = :todo_id "
                              "AND is_deleted = 0 ORDER BY alarm_id LIMIT 1");
        break;
    case Version:
        // data_version moves with every commit of another connection, in this process or
        // another; total_changes() counts the rows this connection wrote.
        text = QStringLiteral("SELECT (SELECT data_version FROM pragma_data_version), total_changes()");
        break;
    case KindCount: return nullptr;
    }
    if (!query.prepare(text)) {
        reportFailure(query, "Cannot prepare the alarm statement:");
        return nullptr;
    }
    ready[kind] = true;
    return &query;
}

bool DueAlarms::select(const QDateTime& from, const QDateTime& until, QList<Entry>* out)
{
    const bool bounded = from.isValid();
    QSqlQuery* query = prepared(bounded ? Bounded : Unbounded);
    if (!query)
        return false;
    kept.valid = false;
    seenVersion.clear();
    const QDateTime horizon = until.addSecs(LookAheadSecs);
    query->bindValue(QStringLiteral(":until"), Tavix::DateText::format(until));
    query->bindValue(QStringLiteral(":horizon"), Tavix::DateText::format(horizon));
    // The stored form begins with the date: "yyyy-MM-dd".
    query->bindValue(QStringLiteral(":beforeDay"), Tavix::DateText::format(horizon.addDays(1)).left(10));
    if (bounded) {
        const QString low = Tavix::DateText::format(qMin(from, until));
        query->bindValue(QStringLiteral(":from"), Tavix::DateText::format(from));
        query->bindValue(QStringLiteral(":low"), low);
        query->bindValue(QStringLiteral(":fromDay"), low.left(10));
    }
    if (!query->exec() || !query->next()) {
        reportFailure(*query, "Cannot look for due alarms:");
        query->finish();
        return false;
    }
    const QString due = query->value(0).toString();
    const QDateTime next = query->isNull(1) ? QDateTime() : Tavix::DateText::parse(query->value(1).toString());
    const QString version = query->value(2).toString() + QLatin1Char('/') + query->value(3).toString();
    query->finish();
    QList<Entry> found;
    for (const QStringRef& item : due.splitRef(QChar(30), Qt::SkipEmptyParts)) {
        const QVector<QStringRef> parts = item.split(QChar(31));
        if (parts.size() != 3)
            continue;
        Entry entry;
        entry.todoId = parts.at(0).toInt();
        entry.alarmId = parts.at(1).toInt();
        entry.alarmTime = Tavix::DateText::parse(parts.at(2).toString());
        found.append(entry);
    }
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.todoId < b.todoId; });
    out->append(found);
    kept = {true, until, next, horizon, version};
    seenVersion = version;
    return true;
}

QString DueAlarms::fileVersion()
{
    QSqlQuery* query = prepared(Version);
    if (!query || !query->exec() || !query->next())
        return QString();
    const QString version = query->value(0).toString() + QLatin1Char('/') + query->value(1).toString();
    query->finish();
    return version;
}

bool DueAlarms::nextAfter(const QDateTime& after, QDateTime* next)
{
    // Nothing written since the kept answer, and the instant has not gone back before it
    // nor past its alarm: no alarm can have come between them.
    const QString version = fileVersion();
    seenVersion = version;
    // Without an alarm up to its horizon, the answer holds until the horizon, which it
    // gives as the instant to look again.
    if (kept.valid && !version.isEmpty() && version == kept.version && after >= kept.after
        && (kept.next.isValid() ? kept.next > after : kept.horizon > after)) {
        *next = kept.next.isValid() ? kept.next : kept.horizon;
        return true;
    }
    kept.valid = false;
    QSqlQuery* query = prepared(Next);
    if (!query)
        return false;
    const QDateTime horizon = after.addSecs(LookAheadSecs);
    const QString afterText = Tavix::DateText::format(after);
    query->bindValue(QStringLiteral(":after"), afterText);
    query->bindValue(QStringLiteral(":horizon"), Tavix::DateText::format(horizon));
    query->bindValue(QStringLiteral(":afterDay"), afterText.left(10));
    query->bindValue(QStringLiteral(":beforeDay"), Tavix::DateText::format(horizon.addDays(1)).left(10));
    if (!query->exec()) {
        reportFailure(*query, "Cannot look for the next alarm:");
        seenVersion.clear();
        return false;
    }
    const QDateTime found =
        query->next() && !query->isNull(0) ? Tavix::DateText::parse(query->value(0).toString()) : QDateTime();
    query->finish();
    kept = {!version.isEmpty(), after, found, horizon, version};
    *next = found.isValid() ? found : horizon;
    return true;
}

bool DueAlarms::firstAlarmOf(int todoId, int* alarmId, QString* storedTime)
{
    QSqlQuery* query = prepared(FirstOf);
    if (!query)
        return false;
    query->bindValue(QStringLiteral(":todo_id"), todoId);
    if (!query->exec()) {
        reportFailure(*query, "Cannot read the alarms of a task:");
        return false;
    }
    const bool found = query->next();
    if (found) {
        *alarmId = query->value(0).toInt();
        *storedTime = query->value(1).toString();
    }
    query->finish();
    return found;
}
