#include "DueAlarms.h"

#include "DateText.h"
#include "TavixLog.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>

namespace {

// The stored form is "yyyy-MM-dd HH:mm:ss.zzz"; the SQL driver's ISO form
// ("yyyy-MM-ddTHH:mm:ss.zzzZ") is brought to it before comparing.
const char* const ComparableTime = "substr(replace(a.alarm_time, 'T', ' '), 1, 23)";

const char* const RingableFirstAlarm =
    "FROM ALARM a JOIN TODO_PROJECT t ON t.todo_id = a.todo_id "
    "WHERE a.is_active = 1 AND a.is_deleted = 0 "
    "AND t.is_done = 0 AND t.is_deleted = 0 AND t.is_sample = 0 "
    "AND a.alarm_id = (SELECT MIN(b.alarm_id) FROM ALARM b WHERE b.todo_id = a.todo_id AND b.is_deleted = 0) ";

void reportFailure(const QSqlQuery& query, const char* what)
{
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

QSqlQuery* DueAlarms::prepared(Kind kind)
{
    QSqlQuery& query = queries[kind];
    if (ready[kind])
        return &query;
    QString text;
    switch (kind) {
    case Bounded: text = statement(true); break;
    case Unbounded: text = statement(false); break;
    case Next:
        text = (QStringLiteral("SELECT MIN(%1) ") + QLatin1String(RingableFirstAlarm) + QStringLiteral("AND %1 > :after"))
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
    query->bindValue(QStringLiteral(":until"), Tavix::DateText::format(until));
    if (bounded)
        query->bindValue(QStringLiteral(":from"), Tavix::DateText::format(from));
    if (!query->exec()) {
        reportFailure(*query, "Cannot look for due alarms:");
        return false;
    }
    while (query->next()) {
        Entry entry;
        entry.todoId = query->value(0).toInt();
        entry.alarmId = query->value(1).toInt();
        entry.alarmTime = Tavix::DateText::parse(query->value(2).toString());
        out->append(entry);
    }
    query->finish();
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
    if (kept.valid && !version.isEmpty() && version == kept.version && after >= kept.after
        && (!kept.next.isValid() || kept.next > after)) {
        *next = kept.next;
        return true;
    }
    kept.valid = false;
    QSqlQuery* query = prepared(Next);
    if (!query)
        return false;
    query->bindValue(QStringLiteral(":after"), Tavix::DateText::format(after));
    if (!query->exec()) {
        reportFailure(*query, "Cannot look for the next alarm:");
        return false;
    }
    *next = query->next() && !query->isNull(0) ? Tavix::DateText::parse(query->value(0).toString()) : QDateTime();
    query->finish();
    kept = {!version.isEmpty(), after, *next, version};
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
