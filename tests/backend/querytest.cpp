/*
 * Checks which tasks a Query finds, in what order and in how many pages. A typical test fills a
 * QueryStore, sets fields of its query, calls execute and then compares results by title or by
 * pointer. The sort is also driven directly through TaskSorter, and a query with a TaskDateIndex
 * is held against one that walks the whole list. The last tests cover the worker run and the Pool:
 * there StoreLocker guards the shared tasks and results, and a test holds it to keep a worker
 * waiting until it has checked or freed something.
 */
#include "LogCapture.h"
#include "Pool.h"
#include "QueryFixture.h"
#include "StoreLocker.h"
#include "TaskDateIndex.h"
#include "TaskSorter.h"

#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QTest>

#include <algorithm>
#include <random>

using namespace Tavix;

// Slots ending in _data fill a table, and QtTest runs the slot of the same name once for each row
// of it. Stores and pools are local to each test, so no task is carried over from one row or test
// to the next.
class QueryTest : public QObject
{
    Q_OBJECT

private:
    // A time in March 2011, in UTC so that the expected spans do not depend on the time zone of
    // the machine that runs the test.
    static QDateTime at(int day, int hour = 9) { return QDateTime(QDate(2011, 3, day), QTime(hour, 0), Qt::UTC); }

    // Tasks b, D, a, c and B, made on 1 to 5 March, starting on days 10, 8, 12, 9 and 11.
    static QList<Todo*> fiveTasks(QueryStore& store)
    {
        const QList<int> starts = {10, 8, 12, 9, 11};
        const QStringList titles = {QStringLiteral("b"), QStringLiteral("D"), QStringLiteral("a"),
                                    QStringLiteral("c"), QStringLiteral("B")};
        QList<Todo*> tasks;
        for (int i = 0; i < 5; ++i) {
            Todo* task = store.addTodo(at(starts.at(i)), at(starts.at(i), 17));
            // Overwrites whatever creation date the task has, so that creation order is the order
            // in the list and differs from the order of the starts and of the titles.
            task->creation_date = at(i + 1);
            task->format_string = titles.at(i);
            tasks.append(task);
        }
        return tasks;
    }

    // Gives the titles in list order, so that a failed comparison shows readable names instead of
    // pointers.
    static QStringList titles(const QList<Todo*>& tasks)
    {
        QStringList list;
        for (const Todo* task : tasks)
            list.append(task->format_string);
        return list;
    }

private slots:
    void shouldReturnEveryTaskNewestCreatedFirstInOnePage()
    {
        QueryStore store;
        fiveTasks(store);
        Query& query = *store.query;
        QCOMPARE(query.objectName(), QStringLiteral("query"));
        QSignalSpy finished(&query, &Query::queryFinished);
        query.execute();
        // No event loop runs between execute and this line, so the signal must have been emitted
        // before execute returned.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(titles(*query.results), QStringList({"B", "c", "a", "D", "b"}));
        QCOMPARE(query.batch_count, 1);
        QCOMPARE(query.batch(0), *query.results);
        // A page past the last one is an empty list, not an error.
        QVERIFY(query.batch(1).isEmpty());
    }

    void shouldSortByEachOrder_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("creation newest first") << 0 << QStringList({"B", "c", "a", "D", "b"});
        QTest::newRow("creation oldest first") << 1 << QStringList({"b", "D", "a", "c", "B"});
        QTest::newRow("start latest first") << 2 << QStringList({"a", "B", "b", "c", "D"});
        QTest::newRow("start earliest first") << 3 << QStringList({"D", "c", "b", "B", "a"});
        // Code units, case-sensitive: capitals come before small letters.
        QTest::newRow("title descending") << 4 << QStringList({"c", "b", "a", "D", "B"});
        QTest::newRow("title ascending") << 5 << QStringList({"B", "D", "a", "b", "c"});
        // Order 6 and a negative order leave the tasks as fiveTasks added them.
        QTest::newRow("computation order") << 6 << QStringList({"b", "D", "a", "c", "B"});
        QTest::newRow("negative") << -1 << QStringList({"b", "D", "a", "c", "B"});
    }

    void shouldSortByEachOrder()
    {
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        QueryStore store;
        fiveTasks(store);
        store.query->sort_order = order;
        store.query->execute();
        QCOMPARE(titles(*store.query->results), expected);
    }

    void shouldSortTitlesByCodeUnitKeepingEqualTitlesInOrder_data()
    {
        // The titles in ascending order; each is given to the sort `copies` times, mixed.
        QTest::addColumn<QStringList>("ascending");
        QTest::addColumn<int>("copies");
        // An accent weighs by its code unit, not by its letter: "ea" comes before e with U+0301,
        // as 0x61 is less than 0x301, and both come before U+00C9, as 0x65 is less than 0xC9.
        QTest::newRow("case and accents")
            << QStringList({"E", "e", "ea", QStringLiteral("e\u0301"), QStringLiteral("\u00c9"), QStringLiteral("\u00e9")})
            << 20;
        // These titles differ only after a long common start, or one is the beginning of another;
        // the shorter then comes first. "Call Contact 10" precedes "Call Contact 2" since '1' is
        // less than '2', and a zero unit still counts as one unit more than the title without it.
        QTest::newRow("beginnings shared past four units")
            << QStringList({"", "Call", "Call ", "Call Contact 1", "Call Contact 10", "Call Contact 100",
                            "Call Contact 2", QString("Call Contact 2") + QChar(0), QString("Call Contact 2") + QChar(0) + "a",
                            "Call Contact 2a", "Call Contact 3", "Callback"})
            << 12;
        // A character beyond the basic plane is two units, the first from 0xD800: it comes
        // before a unit such as 0xFFFD.
        QTest::newRow("beyond the basic plane")
            << QStringList({"a", QStringLiteral("a\U0001F600"), QStringLiteral("a\U0001F600b"), QStringLiteral("a\uFFFD"), "b"})
            << 30;
        // Padding to four digits makes code unit order the same as number order: 0002 comes before
        // 0010, where 10 would come before 2.
        QStringList numbered;
        for (int i = 0; i < 1500; ++i)
            numbered.append(QStringLiteral("Contact %1").arg(i, 4, 10, QLatin1Char('0')));
        QTest::newRow("many titles") << numbered << 2;
        QTest::newRow("one title") << QStringList({"Same"}) << 100;
    }

    void shouldSortTitlesByCodeUnitKeepingEqualTitlesInOrder()
    {
        QFETCH(QStringList, ascending);
        QFETCH(int, copies);
        QueryStore store;
        QList<int> places;
        for (int copy = 0; copy < copies; ++copy) {
            for (int i = 0; i < ascending.size(); ++i)
                places.append(i);
        }
        // The seed is the number of copies, so a row is mixed in the same way on every run with
        // the same library and a failure can be repeated.
        std::shuffle(places.begin(), places.end(), std::mt19937(copies));
        for (int place : qAsConst(places)) {
            Todo* task = store.addTodo(at(1));
            task->format_string = ascending.at(place);
            task->todo_id = store.todos.size(); // the order given
        }
        // Equal titles must keep the order given in both directions, so a descending sort cannot
        // be an ascending one turned round.
        for (int order : {SortType::AlphabeticallyAsc, SortType::AlphabeticallyDesc}) {
            QList<Todo*> tasks = store.todos;
            TaskSorter::sort(tasks, order, [](const Todo* task) { return task->format_string; });
            QCOMPARE(tasks.size(), places.size());
            for (int i = 0; i < tasks.size(); ++i) {
                // Equal titles stand in blocks of `copies`. With 6 titles of 20 copies, place 45
                // is in group 2: the title at index 2 when ascending, and at index 6 - 1 - 2 = 3
                // when descending.
                const int group = i / copies;
                const QString expected = ascending.at(order == SortType::AlphabeticallyAsc ? group
                                                                                            : ascending.size() - 1 - group);
                QCOMPARE(tasks.at(i)->format_string, expected);
                // The first place of a block has another title before it, so ids are compared from
                // the second place on.
                if (i % copies != 0)
                    QVERIFY2(tasks.at(i - 1)->todo_id < tasks.at(i)->todo_id, qPrintable(expected));
            }
        }
    }

    // The function that makes a title may be costly, so the sort must call it once per task and
    // not once per comparison.
    void shouldBuildEachTitleOnceWhenSorting()
    {
        QueryStore store;
        // 7919 shares no factor with 300, so the titles are the numbers 0 to 299, each once, in
        // mixed order.
        for (int i = 0; i < 300; ++i)
            store.addTodo(at(1))->format_string = QString::number((i * 7919) % 300);
        for (int order : {SortType::AlphabeticallyAsc, SortType::AlphabeticallyDesc}) {
            QList<Todo*> tasks = store.todos;
            int built = 0;
            TaskSorter::sort(tasks, order, [&built](const Todo* task) {
                ++built;
                // The key differs from the stored title: "7" is sorted as "007". So "299" comes
                // first when descending; by the bare titles it would be "99".
                return task->format_string.rightJustified(3, QLatin1Char('0'));
            });
            QCOMPARE(built, tasks.size());
            const QString first = order == SortType::AlphabeticallyAsc ? QStringLiteral("0") : QStringLiteral("299");
            QCOMPARE(tasks.first()->format_string, first);
        }
    }

    void shouldSortDatesAcrossTheEpochKeepingTiesInOrder()
    {
        QueryStore store;
        // Lies before 1970, so its count of milliseconds since the epoch is negative and must
        // still sort before the later dates.
        const QDateTime old(QDate(1960, 5, 1), QTime(8, 0), Qt::UTC);
        const QDateTime recent(QDate(2024, 6, 12), QTime(8, 0), Qt::UTC);
        // Tasks 1 and 3 share one start, tasks 0 and 4 another. Both pairs must keep this order
        // whether the sort is ascending or descending.
        const QList<QDateTime> starts = {recent, old, QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC), old, recent};
        for (int i = 0; i < starts.size(); ++i)
            store.addTodo(starts.at(i))->format_string = QString::number(i);
        auto* undated = new Todo(nullptr); // 1990-01-01 on its own clock
        undated->format_string = QStringLiteral("no date");
        // Appended directly instead of through addTodo, so the task keeps the start its
        // constructor gave it.
        store.todos.append(undated);
        store.addTodo(old)->format_string = QStringLiteral("unreadable");
        store.todos.last()->start_date = QDateTime(); // a date the loader could not read
        Query& query = *store.query;
        query.sort_order = SortType::StartDateAsc;
        query.execute();
        // An invalid date sorts as earlier than any valid one here, even 1960, and so comes last
        // in the descending order below.
        QCOMPARE(titles(*query.results), QStringList({"unreadable", "1", "3", "no date", "0", "4", "2"}));
        query.sort_order = SortType::StartDateDesc;
        query.execute();
        QCOMPARE(titles(*query.results), QStringList({"2", "0", "4", "no date", "1", "3", "unreadable"}));
    }

    void shouldPageResults_data()
    {
        QTest::addColumn<int>("tasks");
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("pages"); // size of page 0, 1, ... and one beyond
        QTest::newRow("10 over 25") << 25 << 10 << QList<int>({10, 10, 5, 0});
        QTest::newRow("exact pages") << 20 << 10 << QList<int>({10, 10, 0});
        // With a page size above zero, no results means no pages at all: batch_count is 0.
        QTest::newRow("no results") << 0 << 10 << QList<int>({0});
        // A size of zero or less turns paging off, and the whole result is page 0.
        QTest::newRow("size 0") << 25 << 0 << QList<int>({25, 0});
        QTest::newRow("negative size") << 3 << -4 << QList<int>({3, 0});
    }

    void shouldPageResults()
    {
        QFETCH(int, tasks);
        QFETCH(int, size);
        QFETCH(QList<int>, pages);
        QueryStore store;
        // Each task is made a second before the previous one, so the default order, newest first,
        // is definite and free of ties.
        for (int i = 0; i < tasks; ++i)
            store.addTodo(at(1))->creation_date = at(1).addSecs(-i);
        Query& query = *store.query;
        query.batch_size = size;
        query.execute();
        // The last entry of `pages` is the one beyond the end, so it does not count as a page. For
        // 25 tasks by 10 there are four entries and three pages.
        QCOMPARE(query.batch_count, pages.size() - 1);
        QList<Todo*> joined;
        for (int i = 0; i < pages.size(); ++i) {
            QCOMPARE(query.batch(i).size(), pages.at(i));
            joined += query.batch(i);
        }
        // The pages put together must give the results again, with no task lost, repeated or moved
        // at a page border.
        QCOMPARE(joined, *query.results);
        QVERIFY(query.batch(-1).isEmpty());
    }

    void shouldFilterByFlags_data()
    {
        QTest::addColumn<int>("isDone");
        QTest::addColumn<int>("alarmActive");
        QTest::addColumn<int>("isRecurring");
        QTest::addColumn<QStringList>("expected");
        // a: done; b: active alarm; c: instance; d: nothing set; e: recurrence_id below -1.
        QTest::newRow("any") << -1 << -1 << -1 << QStringList({"a", "b", "c", "d", "e"});
        QTest::newRow("done") << 1 << -1 << -1 << QStringList({"a"});
        QTest::newRow("not done") << 0 << -1 << -1 << QStringList({"b", "c", "d", "e"});
        QTest::newRow("done 2") << 2 << -1 << -1 << QStringList();
        QTest::newRow("alarm active") << -1 << 1 << -1 << QStringList({"b"});
        QTest::newRow("no alarm active") << -1 << 0 << -1 << QStringList({"a", "c", "d", "e"});
        QTest::newRow("alarm 2") << -1 << 2 << -1 << QStringList();
        // Task e, with recurrence_id -7, is expected under both values of the recurring flag,
        // while c, with 0, is expected only among the instances.
        QTest::newRow("instances") << -1 << -1 << 1 << QStringList({"c", "e"});
        QTest::newRow("no instances") << -1 << -1 << 0 << QStringList({"a", "b", "d", "e"});
        QTest::newRow("recurring 2") << -1 << -1 << 2 << QStringList({"a", "b", "c", "d", "e"});
        QTest::newRow("combined") << 0 << 0 << 0 << QStringList({"d", "e"});
    }

    void shouldFilterByFlags()
    {
        QFETCH(int, isDone);
        QFETCH(int, alarmActive);
        QFETCH(int, isRecurring);
        QFETCH(QStringList, expected);
        QueryStore store;
        for (const char* title : {"a", "b", "c", "d", "e"})
            store.addTodo(at(1))->format_string = QLatin1String(title);
        store.todos.at(0)->is_done = true;
        auto* alarm = new Alarm(nullptr);
        alarm->setTodo(store.todos.at(1));
        alarm->is_active = true;
        // An alarm that is not active must not count: task a has this one and is still expected
        // among those with no active alarm.
        auto* inactive = new Alarm(nullptr);
        inactive->setTodo(store.todos.at(0));
        store.todos.at(2)->recurrence_id = 0;
        store.todos.at(4)->recurrence_id = -7;
        Query& query = *store.query;
        query.is_done = isDone;
        query.alarm_active = alarmActive;
        query.is_recurring = isRecurring;
        query.sort_order = SortType::AlphabeticallyAsc;
        query.execute();
        QCOMPARE(titles(*query.results), expected);
    }

    void shouldFilterByDates_data()
    {
        QTest::addColumn<QString>("pair");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QStringList>("expected");
        // Spans: D 8th, c 9th, b 10th, B 11th, a 12th, each 09:00-17:00; made on 1st to 5th.
        QTest::newRow("active touches both ends") << "active" << at(9, 17) << at(11, 9) << QStringList({"B", "b", "c"});
        QTest::newRow("active inside a span") << "active" << at(10, 12) << at(10, 13) << QStringList({"b"});
        // The same two moments as in the first row, written in other time zones: the filter must
        // compare moments, not clock readings.
        QTest::newRow("active given in local time") << "active" << at(9, 17).toLocalTime() << at(11, 9).toOffsetFromUtc(3600)
                                                    << QStringList({"B", "b", "c"});
        // One bound alone does not filter: D ended on the 8th at 17:00, before this bound, and is
        // still found.
        QTest::newRow("only active_from") << "active" << at(9) << QDateTime() << QStringList({"B", "D", "a", "b", "c"});
        QTest::newRow("start") << "start" << at(9) << at(10) << QStringList({"b", "c"});
        // Only c ends in the span, right on its first moment; b ends at 17:00 on the 10th, an hour
        // too late.
        QTest::newRow("end") << "end" << at(9, 17) << at(10, 16) << QStringList({"c"});
        QTest::newRow("created") << "created" << at(2) << at(3) << QStringList({"D", "a"});
        QTest::newRow("modified") << "modified" << at(4) << at(4) << QStringList({"c"});
    }

    void shouldFilterByDates()
    {
        QFETCH(QString, pair);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QStringList, expected);
        QueryStore store;
        const QList<Todo*> tasks = fiveTasks(store);
        // The days of change run like the days of creation, 1 to 5, so the row with an equal from
        // and to on the 4th finds just c.
        for (int i = 0; i < tasks.size(); ++i)
            tasks.at(i)->last_mod_date = at(i + 1);
        Query& query = *store.query;
        QDateTime* bounds = pair == QLatin1String("active") ? &query.active_from
            : pair == QLatin1String("start")                ? &query.start_from
            : pair == QLatin1String("end")                  ? &query.end_from
            : pair == QLatin1String("created")              ? &query.created_from
                                                            : &query.modified_from;
        bounds[0] = from;
        bounds[1] = to;
        query.sort_order = SortType::AlphabeticallyAsc;
        query.execute();
        QCOMPARE(titles(*query.results), expected);
    }

    void shouldFindWhatTheWholeListHoldsThroughTheDateIndex_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("as made") << "none";
        QTest::newRow("a task moved into the span") << "move";
        QTest::newRow("a task added") << "add";
        QTest::newRow("a task taken out of the list") << "remove";
        QTest::newRow("a task of five weeks") << "long";
        QTest::newRow("a task without dates") << "undated";
        QTest::newRow("a task that ends before it starts") << "backwards";
    }

    // A span of dates reads the tasks near it in the index, and finds what a walk of the
    // whole list finds, in the same order, also after a change of the tasks since the
    // index was made.
    void shouldFindWhatTheWholeListHoldsThroughTheDateIndex()
    {
        QFETCH(QString, change);
        QueryStore store;
        const QDateTime first(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
        for (int k = 0; k < 400; ++k) {
            // Spreads the starts over 60 days without repeating an hour, as 7919 shares no factor
            // with 1440. For k = 1 the remainder is 719 hours, which is 30 March at 23:00.
            const QDateTime start = first.addSecs(qint64(k * 7919 % (60 * 24)) * 3600);
            // Tasks last from half an hour to three days and half an hour, so a span can meet
            // tasks that began on days before it.
            store.addTodo(start, start.addSecs(qint64(k % 4) * 24 * 3600 + 1800))->todo_id = k + 1;
        }
        TaskDateIndex index(&store.todos);
        Query indexed(&store.todos, &store.rules);
        // The index is the sole difference between the two queries; `walked` has none and gives
        // the answer to compare with.
        indexed.dateIndex = &index;
        Query walked(&store.todos, &store.rules);
        const QDateTime spanStart = first.addDays(20);
        // Slides a span of seven days along in steps of three, from day 0 to day 57, and compares
        // the results as pointers, order included. The last span must also find something, so two
        // queries that both find nothing do not pass.
        const auto same = [&]() {
            for (int day = 0; day < 60; day += 3) {
                for (Query* query : {&indexed, &walked}) {
                    query->active_from = first.addDays(day);
                    query->active_to = first.addDays(day + 7);
                    query->sort_order = SortType::AlphabeticallyAsc;
                    query->execute();
                }
                if (*indexed.results != *walked.results)
                    return false;
            }
            return !indexed.results->isEmpty();
        };
        // Queries through the index before the change too, so anything it keeps from this first
        // round is out of date when the second round runs.
        QVERIFY(same());
        if (change == QLatin1String("move")) {
            // Task 7 ran from day 29 at 17:00 to day 32. It must now leave the spans starting on
            // days 24, 27 and 30 and turn up in those starting on days 15 and 18.
            store.todos.at(7)->setStartDate(spanStart.addSecs(3600));
            store.todos.at(7)->setEndDate(spanStart.addSecs(7200));
        } else if (change == QLatin1String("add")) {
            store.addTodo(spanStart, spanStart.addSecs(600));
        } else if (change == QLatin1String("remove")) {
            // The task leaves the list but is not deleted, and from then on neither query may find
            // it.
            store.samples.append(store.todos.takeAt(11));
        } else if (change == QLatin1String("long")) {
            // This task starts on day 0 but still overlaps the span that begins on day 33, so
            // looking only at starts close to the span would miss it.
            store.addTodo(first, first.addDays(35));
        } else if (change == QLatin1String("undated")) {
            store.addTodo(QDateTime())->end_date = QDateTime();
        } else if (change == QLatin1String("backwards")) {
            store.addTodo(spanStart.addDays(2), spanStart);
        }
        QVERIFY(same());
    }

    void shouldMatchFieldFiltersCaseInsensitively()
    {
        QueryStore store;
        FieldType* contact = store.addType(1, QStringLiteral("Contact"));
        FieldType* place = store.addType(3, QStringLiteral("Place"));
        Todo* anna = store.addTodo(at(1));
        anna->format_string = QStringLiteral("anna");
        QueryStore::addField(anna, contact, QStringLiteral("Call ANNA Smith"));
        Todo* bob = store.addTodo(at(1));
        bob->format_string = QStringLiteral("bob");
        QueryStore::addField(bob, contact, QStringLiteral("Bob"));
        QueryStore::addField(bob, place, QStringLiteral("Anna's office"));
        Query& query = *store.query;
        query.sort_order = SortType::AlphabeticallyAsc;

        // A filter maps a field type to a list of texts; a field matches when it contains one of
        // them, whatever the case.
        query.field_filters->insert(contact, new QList<QString>({QStringLiteral("anna")}));
        query.execute();
        QCOMPARE(titles(*query.results), QStringList({"anna"})); // Bob's place is another type
        (*query.field_filters)[contact]->append(QStringLiteral("ob"));
        // Texts for one type are alternatives: "ob" lets Bob in beside Anna.
        query.execute();
        QCOMPARE(titles(*query.results), QStringList({"anna", "bob"}));
        query.field_filters->insert(place, new QList<QString>({QString()})); // any place at all
        // Filters on different types must all hold, so Anna, who has no place, drops out although
        // her contact still matches.
        query.execute();
        QCOMPARE(titles(*query.results), QStringList({"bob"}));
        (*query.field_filters)[place]->clear();
        // An empty list is not the same as no filter: no text can match, so no task is found.
        query.execute();
        QVERIFY(query.results->isEmpty());
        query.reset();
        QVERIFY(query.field_filters->isEmpty());
        query.execute();
        QCOMPARE(query.results->size(), 2);
    }

    void shouldFindOnlyTheFirstTaskWithTheId()
    {
        QueryStore store;
        const QList<Todo*> tasks = fiveTasks(store);
        tasks.at(1)->todo_id = 7;
        tasks.at(3)->todo_id = 7;
        Query& query = *store.query;
        // Neither task is done, so this filter would hide both if it were applied.
        query.is_done = 1; // ignored in this mode
        query.todo_id = 7;
        query.execute();
        QCOMPARE(*query.results, QList<Todo*>({tasks.at(1)}));
        query.todo_id = 8;
        query.execute();
        QVERIFY(query.results->isEmpty());
        // A search by id that finds nothing still has one page, unlike the empty result in
        // shouldPageResults.
        QCOMPARE(query.batch_count, 1);
    }

    void shouldMixOccurrencesBeforeTheTasks()
    {
        QueryStore store;
        Todo* task = store.addTodo(at(3));
        task->format_string = QStringLiteral("task");
        // The series runs daily at 09:00 from 1 March, so the span from 2 March 00:00 to 4 March
        // 00:00 holds two occurrences, on the 2nd and the 3rd.
        Recurrence* rule = store.addSeries(QStringLiteral("+00:00"), QDateTime(QDate(2011, 3, 1), QTime(9, 0)), Daily, 1);
        rule->sample->format_string = QStringLiteral("daily");
        // Occurrences take their done state from the sample, which is why the filter for tasks not
        // done below removes both of them.
        rule->sample->is_done = true;
        Query& query = *store.query;
        query.active_from = at(2, 0);
        query.active_to = at(4, 0);
        // Leaves the result unsorted, which shows that occurrences are put before the tasks.
        query.sort_order = 6;
        query.with_recurring = true;
        query.execute();
        QCOMPARE(titles(*query.results), QStringList({"daily", "daily", "task"}));
        query.is_done = 0;
        query.execute();
        QCOMPARE(titles(*query.results), QStringList({"task"}));
        query.recurring_only = true;
        query.is_done = 1;
        query.execute();
        QCOMPARE(titles(*query.results), QStringList({"daily", "daily"}));
        // Would hide both occurrences, whose sample is done, if occurrences_only did not pass over
        // the filters.
        query.is_done = 0;
        query.occurrences_only = true; // no filter in this mode
        query.execute();
        QCOMPARE(titles(*query.results), QStringList({"daily", "daily"}));
        QCOMPARE(query.occurrences->size(), 2);
    }

    void shouldDeliverResultsFromAWorkerToTheGuiThread()
    {
        QueryStore store;
        fiveTasks(store);
        Query& query = *store.query;
        query.batch_size = 2;
        QThread* receivedIn = nullptr;
        int receivedPages = -1;
        QObject receiver;
        // The receiver lives in the GUI thread, so a signal emitted by the worker is queued and
        // handled once that thread runs its event loop.
        connect(&query, &Query::queryFinished, &receiver, [&] {
            // The store's results are read under its lock, as every reader of them does.
            StoreLocker locker;
            receivedIn = QThread::currentThread();
            receivedPages = query.batch_count;
        });
        {
            // While the GUI thread holds the store, the worker waits for it.
            StoreLocker locker;
            query.executeInBackground();
            // Runs the event loop for 50 ms, so a result delivered too early would arrive here and
            // change receivedPages from -1.
            QTest::qWait(50);
            QCOMPARE(receivedPages, -1);
        }
        // The lock must have been let go by now, or the worker could not finish. Five tasks in
        // pages of two make three pages.
        QTRY_COMPARE(receivedPages, 3);
        QCOMPARE(receivedIn, QThread::currentThread());
        // Waits for the worker without holding the lock, so that it has ended before the results
        // are read and the store is destroyed.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        StoreLocker locker;
        QCOMPARE(query.results->size(), 5);
    }

    // A list's query may be freed, or the pool reloaded, before the worker got to it.
    void shouldSkipAQueryFreedBeforeItsWorkerRan()
    {
        Pool pool(QDir(QDir::tempPath()).filePath(QStringLiteral("querygone.sqlite")), QStringLiteral("querygone"));
        pool.newTodo();
        // A thread pool of the test's own, so that waiting for it covers just these two workers.
        QThreadPool workers;
        bool finished = false;
        {
            // Held from before the workers start until both queries are freed, so neither worker
            // can get to its query first.
            StoreLocker locker;
            for (int i = 0; i < 2; ++i) {
                Query* query = pool.newQuery();
                // A direct connection sets the flag in the worker at once. A queued one would need
                // an event loop, which this test does not run, and a signal sent by mistake would
                // go unseen.
                connect(query, &Query::queryFinished, query, [&finished] { finished = true; }, Qt::DirectConnection);
                query->executeInBackground(&workers);
            }
            pool.deleteQuery(pool.queries->first());
            QVERIFY(pool.start()); // frees the other one
        }
        QVERIFY(workers.waitForDone(5000));
        QVERIFY(!finished);
    }

    void shouldBeMadeAndFreedByThePool()
    {
        Pool pool(QDir(QDir::tempPath()).filePath(QStringLiteral("querypool.sqlite")), QStringLiteral("querypool"));
        Todo* task = pool.newTodo();
        Query* query = pool.newQuery();
        QCOMPARE(pool.queries->size(), 1);
        // The query shares the pool's own lists instead of copying them, so tasks added to the
        // pool later are seen by it.
        QCOMPARE(query->todos, pool.todos);
        QCOMPARE(query->recurrences, pool.recurrences);
        query->execute();
        QCOMPARE(*query->results, QList<Todo*>({task}));
        pool.deleteQuery(query);
        QVERIFY(pool.queries->isEmpty());
    }
};

// Gives the tests a QCoreApplication, which supplies the event loop the worker test needs without
// a display.
QTEST_GUILESS_MAIN(QueryTest)
#include "querytest.moc"
