/*
 * Fills one FlatStore by running seven SELECT statements in turn inside a single transaction.
 * readTable() steps through a statement and appends what its row lambda builds, while date() turns
 * text columns into QDateTime. The lambdas read columns by position, so a SELECT list, its indexes
 * and the member order of the struct must change together. Rows flagged deleted are left out, and
 * each vector comes back in ascending id order.
 */
#include "FlatStore.h"

#include "DateText.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {

QDateTime date(const QSqlQuery& query, int column)
{
    return Tavix::DateText::parse(query.value(column).toString());
}

// Read is called once per row with the query standing on it and must return a Row. If the
// statement fails, next() returns false at once and the vector keeps what it had.
template<typename Row, typename Read>
void readTable(QSqlDatabase& db, const char* sql, std::vector<Row>& out, Read read)
{
    QSqlQuery query(db);
    // Must be set before exec(); it spares the driver from caching rows already passed.
    query.setForwardOnly(true);
    query.exec(QString::fromLatin1(sql));
    while (query.next())
        out.push_back(read(query));
}

} // namespace

FlatStore readFlatStore(QSqlDatabase& db)
{
    FlatStore store;
    // One transaction gives all the SELECTs the same snapshot, so a write from another connection
    // cannot leave, say, alarms without their tasks.
    db.transaction();
    readTable(db, "SELECT alarm_id,todo_id,last_mod_date,alarm_time,is_active,snooze,snooze_interval FROM ALARM "
                  "WHERE is_deleted=0 ORDER BY alarm_id ASC", store.alarms, [](const QSqlQuery& q) {
        return FlatAlarm{q.value(0).toInt(), q.value(1).toInt(), date(q, 2), date(q, 3), q.value(4).toBool(),
                         q.value(5).toInt(), q.value(6).toInt()};
    });
    readTable(db, "SELECT binary_id,todo_id,last_mod_date,note,type,size FROM BINARY WHERE is_deleted=0 "
                  "ORDER BY binary_id ASC", store.binaries, [](const QSqlQuery& q) {
        return FlatBinary{q.value(0).toInt(), q.value(1).toInt(), date(q, 2), q.value(3).toString(),
                          q.value(4).toInt(), q.value(5).toInt()};
    });
    readTable(db, "SELECT field_id,todo_id,field_type_id,last_mod_date,value,db_id,contact_id FROM FIELD "
                  "WHERE is_deleted=0 ORDER BY field_id ASC", store.fields, [](const QSqlQuery& q) {
        return FlatField{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), date(q, 3),
                         q.value(4).toString(), q.value(5).toString(), q.value(6).toString()};
    });
    readTable(db, "SELECT field_type_id,last_mod_date,name FROM FIELD_TYPE WHERE is_deleted=0 "
                  "ORDER BY field_type_id ASC", store.types, [](const QSqlQuery& q) {
        return FlatType{q.value(0).toInt(), date(q, 1), q.value(2).toString()};
    });
    readTable(db, "SELECT recurrence_id,sample_id,last_mod_date,is_active,repeats,repeats_every,repeats_on,"
                  "range_start,range_end,instancing_date FROM RECURRENCE WHERE is_deleted=0 "
                  "ORDER BY recurrence_id ASC", store.rules, [](const QSqlQuery& q) {
        return FlatRule{q.value(0).toInt(), q.value(1).toInt(), date(q, 2), q.value(3).toBool(), q.value(4).toInt(),
                        q.value(5).toInt(), q.value(6).toString(), date(q, 7), date(q, 8), date(q, 9)};
    });
    const auto task = [](const QSqlQuery& q) {
        return FlatTask{q.value(0).toInt(), date(q, 1), date(q, 2), q.value(3).toString(), date(q, 4), date(q, 5),
                        q.value(6).toInt(), q.value(7).toBool(), q.value(8).toString(), q.value(9).toString(),
                        q.value(10).toInt(), q.value(11).toBool()};
    };
    const char* const tasks = "SELECT todo_id,start_date,end_date,time_zone,last_mod_date,creation_date,status,"
                              "is_done,note,format_string,recurrence_id,is_sample FROM TODO_PROJECT WHERE "
                              "is_deleted=0 AND is_sample=%1 ORDER BY todo_id ASC";
    // arg(1) turns the condition into is_sample=1. The temporary QByteArray behind constData()
    // lives until the call returns, long enough for exec().
    readTable(db, QString::fromLatin1(tasks).arg(1).toLatin1().constData(), store.samples, task);
    readTable(db, QString::fromLatin1(tasks).arg(0).toLatin1().constData(), store.tasks, task);
    db.commit();
    return store;
}

