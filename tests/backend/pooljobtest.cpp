/*
 * Sets a pool of 100 tasks against 40 rounds of concurrent work. In each round the main thread
 * queues a read job on the global thread pool, then edits, adds and deletes tasks itself. Jobs and
 * main thread share the pool and one result struct through raw pointers, so both must outlive the
 * last job.
 */
#include "Field.h"
#include "Pool.h"
#include "RecordFixture.h"
#include "StoreLocker.h"
#include "Todo.h"

#include <QRunnable>
#include <QThreadPool>
#include <QTest>

#include <algorithm>

using namespace Tavix;

namespace {

// What the jobs hand back; read and written under the store lock only.
struct JobResults {
    int runs = 0;
    int longest = 0;
};

// Walks the pool's tasks the way a task query does: titles built, sorted, counted.
class ReadJob : public QRunnable
{
public:
    ReadJob(Pool* pool, JobResults* results)
        : pool(pool)
        , results(results)
    {
    }

    void run() override
    {
        StoreLocker locker;
        QStringList titles;
        for (Todo* task : qAsConst(*pool->todos)) {
            if (!task->is_done)
                titles.append(task->readableFormatString());
        }
        std::sort(titles.begin(), titles.end());
        ++results->runs;
        results->longest = std::max(results->longest, int(titles.size()));
    }

private:
    Pool* pool;
    JobResults* results;
};

} // namespace

// Background reads of the store against GUI-thread edits and writes; the sanitizer build
// of this test proves the store lock orders every access.
class PoolJobTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldRunReadJobsAgainstEditsAndWrites()
    {
        RecordDatabase db(QStringLiteral("jobs"));
        Pool pool(db.connector.databasePath(), QStringLiteral("pool"));
        QVERIFY(pool.start());
        {
            StoreLocker locker;
            for (int i = 0; i < 100; ++i) {
                Todo* task = pool.newTodo();
                task->format_string = QStringLiteral("%0% %-1%");
                Field* field = pool.newField();
                field->setFieldType(pool.fieldTypeById(0));
                field->value = QStringLiteral("Task %1").arg(i);
                field->setTodo(task);
            }
            QVERIFY(pool.synchronizeToDatabase());
        }

        JobResults results;
        QThreadPool* workers = QThreadPool::globalInstance();
        for (int round = 0; round < 40; ++round) {
            {
                StoreLocker locker;
                // QThreadPool deletes the job after it runs, as auto-delete is on by default. The
                // lock ends with this scope, so the job may run before or after this round's edit.
                workers->start(new ReadJob(&pool, &results));
            }
            StoreLocker locker;
            // The final count of 40 needs a different task each round, so the list's order must
            // hold.
            Todo* task = pool.todos->at(round);
            task->note = QStringLiteral("edited %1").arg(round);
            // Even rounds finish a task, 20 in all, which leaves open titles for the jobs to
            // collect.
            task->is_done = round % 2 == 0;
            task->modified();
            pool.newTodo()->format_string = QStringLiteral("new %1").arg(round);
            pool.deleteTodo(pool.todos->last());
            // Writes fall on rounds 0, 4, up to 36; the edits of rounds 37 to 39 rely on the last
            // write below.
            if (round % 4 == 0)
                QVERIFY(pool.synchronizeToDatabase());
        }
        // Wait before taking the lock: jobs still queued need it to finish.
        workers->waitForDone();

        StoreLocker locker;
        QCOMPARE(results.runs, 40);
        QVERIFY(results.longest > 0);
        QVERIFY(pool.synchronizeToDatabase());
        QCOMPARE(db.count(QStringLiteral("TODO_PROJECT"), QStringLiteral("note GLOB 'edited *'")), 40);
    }
};

QTEST_GUILESS_MAIN(PoolJobTest)
#include "pooljobtest.moc"
