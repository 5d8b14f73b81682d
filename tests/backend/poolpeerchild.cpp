// A second program on the test's database file, started by the test. Modes:
//   lock <file>                  holds the file under BEGIN EXCLUSIVE from "locked" until a
//                                line arrives on stdin, then commits and prints "released"
//   edit <file> <what> <ms>      edits every task (what: note, status or alarms) round after
//                                round for the given time, and on until one round is
//                                written, writing after each round
//   delete <file> <ms>           deletes one task per round, writing after each, and
//                                leaves half of the tasks
// After each write the edit mode prints "ack <round> <ids>": the tasks whose edit of that
// round the pool reports written (no record left pending, the task still in its lists);
// the delete mode prints "deleted <id>" once that delete is written. Both end with "done".
#include "Alarm.h"
#include "Pool.h"
#include "StoreLocker.h"
#include "Todo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

using namespace Tavix;

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int holdLock(const QString& path)
{
    int result = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peer"));
        db.setDatabaseName(path);
        if (!db.open())
            return 3;
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
            say(QStringLiteral("failed ") + query.lastError().text());
            return 4;
        }
        say(QStringLiteral("locked"));
        std::string line;
        std::getline(std::cin, line);
        result = query.exec(QStringLiteral("COMMIT")) ? 0 : 5;
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peer"));
    say(QStringLiteral("released"));
    return result;
}

void edit(Todo* task, const QString& what, int round)
{
    if (what == QLatin1String("note")) {
        task->note = QStringLiteral("note %1").arg(round);
        task->modified();
    } else if (what == QLatin1String("status")) {
        task->status = round;
        task->modified();
    } else {
        for (Alarm* alarm : qAsConst(*task->alarms)) {
            alarm->snooze = round;
            alarm->modified();
        }
    }
}

int run(Pool& pool, const QString& mode, const QString& what, qint64 milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    const int keep = pool.todos->size() / 2;
    // A delete met by the other program's lock stays pending and is written by a later
    // round; each is reported once it is written.
    QList<int> pending;
    const auto reportWritten = [&pending] {
        for (int id : qAsConst(pending))
            say(QStringLiteral("deleted %1").arg(id));
        pending.clear();
    };
    // A program whose every write met the other's lock (a loaded machine may run the two
    // out of step) goes on until one round is written; the test's wait for its end bounds it.
    int acknowledged = 0;
    const auto goesOn = [&] {
        return timer.elapsed() < milliseconds || (mode != QLatin1String("delete") && acknowledged == 0);
    };
    for (int round = 1; goesOn(); ++round) {
        StoreLocker locker;
        if (mode == QLatin1String("delete")) {
            if (pool.todos->size() <= keep)
                break;
            Todo* task = pool.todos->first();
            pending.append(task->todo_id);
            pool.deleteTodo(task);
            if (pool.synchronizeToDatabase())
                reportWritten();
            continue;
        }
        const QList<Todo*> edited = *pool.todos;
        for (Todo* task : edited)
            edit(task, what, round);
        pool.synchronizeToDatabase();
        if (!pool.unsynchronized->isEmpty())
            continue;
        QStringList ids;
        for (Todo* task : edited) {
            if (pool.todos->contains(task))
                ids.append(QString::number(task->todo_id));
        }
        say(QStringLiteral("ack %1 %2").arg(round).arg(ids.join(QLatin1Char(','))));
        ++acknowledged;
    }
    if (!pending.isEmpty()) {
        StoreLocker locker;
        if (pool.synchronizeToDatabase(Pool::Wait::Full))
            reportWritten();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return 2;
    const QString mode = args.at(0);
    const QString path = args.at(1);
    if (mode == QLatin1String("lock"))
        return holdLock(path);

    const bool editing = mode == QLatin1String("edit");
    if ((editing && args.size() < 4) || (!editing && args.size() < 3))
        return 2;
    int result = 0;
    {
        Pool pool(path, QStringLiteral("peer"));
        if (!pool.start())
            return 3;
        say(QStringLiteral("started"));
        result = run(pool, mode, editing ? args.at(2) : QString(), args.at(editing ? 3 : 2).toLongLong());
    }
    say(QStringLiteral("done"));
    return result;
}
