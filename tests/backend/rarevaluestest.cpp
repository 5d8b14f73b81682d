/*
 * Checks the table behind RareValues, both through the members of Field that keep their values
 * there and through direct calls with raw keys. Each test notes RareValues::count() first and
 * expects the same number at the end, so an entry left behind by a destroyed record or a missed
 * removal shows. In between, values are read back to prove that a change to one key leaves the
 * others alone. The last test does this from four threads at once.
 */
#include "Field.h"
#include "FieldType.h"
#include "RareValues.h"
#include "Todo.h"

#include <QTest>

#include <memory>
#include <thread>
#include <vector>

using namespace Tavix;

class RareValuesTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldKeepEachRecordsOwnValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withTask");
        QTest::newRow("a text and a task") << QStringLiteral("no such table: FIELD") << true;
        QTest::newRow("an empty text is none") << QString() << true;
        QTest::newRow("a text alone") << QStringLiteral("database is locked") << false;
    }

    void shouldKeepEachRecordsOwnValues()
    {
        QFETCH(QString, text);
        QFETCH(bool, withTask);
        // Taken before task and type exist. Both are still alive at the final count, so neither
        // may leave an entry of its own in the table.
        const int before = RareValues::count();
        Todo task(nullptr);
        FieldType type(nullptr);
        {
            Field first(nullptr);
            Field second(nullptr);
            first.error_text = text;
            first.removed_todo = withTask ? &task : nullptr;
            first.removed_field_type = &type;
            second.error_text = QStringLiteral("other");

            QCOMPARE(first.error_text.text(), text);
            QCOMPARE(first.error_text.isEmpty(), text.isEmpty());
            QCOMPARE(static_cast<Todo*>(first.removed_todo), withTask ? &task : nullptr);
            QCOMPARE(static_cast<FieldType*>(first.removed_field_type), &type);
            QCOMPARE(second.error_text.text(), QStringLiteral("other"));
            QVERIFY(!second.removed_todo && !second.removed_field_type);

            first.removed_field_type = nullptr;
            second.error_text.clear();
            QVERIFY(!first.removed_field_type);
            QVERIFY(second.error_text.isEmpty());
            QCOMPARE(first.error_text.text(), text);
        }
        // The records are gone, and the table holds nothing of theirs.
        QCOMPARE(RareValues::count(), before);
    }

    // Keys side by side, as the members of records in one block are, and values of their
    // own, so that an entry moved to the wrong key shows.
    void shouldFindEveryPointerWhileOthersComeAndGo_data()
    {
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("removeEvery");
        QTest::addColumn<bool>("together");
        QTest::newRow("a few, every other gone") << 10 << 2 << false;
        QTest::newRow("a clean-up's worth, two of three gone") << 200000 << 3 << false;
        QTest::newRow("all gone") << 5000 << 1 << false;
        QTest::newRow("a few, every other gone together") << 10 << 2 << true;
        QTest::newRow("a clean-up's worth, two of three gone together") << 200000 << 3 << true;
        QTest::newRow("all gone together") << 5000 << 1 << true;
    }

    void shouldFindEveryPointerWhileOthersComeAndGo()
    {
        QFETCH(int, keys);
        QFETCH(int, removeEvery);
        QFETCH(bool, together);
        const int before = RareValues::count();
        std::vector<char> members(size_t(keys) * 88);
        const auto key = [&members](int i) { return static_cast<const void*>(&members[size_t(i) * 88]); };
        // i + 1 keeps every value non-null: key 0 gets 16 and key 9 gets 160. A null result can
        // then only mean that the key has no entry.
        const auto value = [](int i) { return reinterpret_cast<void*>(quintptr(i + 1) * 16); };
        for (int i = 0; i < keys; ++i)
            RareValues::setPointer(key(i), value(i));
        std::vector<const void*> gone;
        for (int i = 0; i < keys; ++i) {
            // The last index of each group stays. With 10 keys in groups of 2, the even ones go
            // and 1, 3, 5, 7 and 9 stay; in groups of 3, places 0 and 1 go and 2 stays.
            if (i % removeEvery != removeEvery - 1)
                gone.push_back(key(i));
        }
        if (together) {
            RareValues::removePointers(gone);
        } else {
            for (const void* member : gone)
                RareValues::removePointer(member);
        }
        int wrong = 0;
        for (int i = 0; i < keys; ++i) {
            const bool kept = i % removeEvery == removeEvery - 1;
            wrong += RareValues::pointer(key(i)) != (kept ? value(i) : nullptr);
        }
        QCOMPARE(wrong, 0);
        // Goes over all keys, also those already removed, so removing an absent key must not
        // disturb the count.
        for (int i = 0; i < keys; ++i)
            RareValues::removePointer(key(i));
        QCOMPARE(RareValues::count(), before);
    }

    void shouldTakeValuesFromManyThreadsAtOnce()
    {
        const int before = RareValues::count();
        Todo task(nullptr);
        std::vector<std::thread> threads;
        for (int thread = 0; thread < 4; ++thread) {
            // thread is captured by value because the loop changes it; task can go by reference
            // since the joins come before it leaves scope.
            threads.emplace_back([&task, thread] {
                std::vector<std::unique_ptr<Field>> fields;
                for (int i = 0; i < 500; ++i) {
                    fields.push_back(std::make_unique<Field>(nullptr));
                    fields.back()->removed_todo = &task;
                    // Texts differ between threads: thread 1 writes 1000 to 1499, thread 3 writes
                    // 3000 to 3499.
                    fields.back()->error_text = QString::number(thread * 1000 + i);
                }
                for (int i = 0; i < 500; i += 2)
                    fields[size_t(i)]->error_text.clear();
                for (int i = 1; i < 500; i += 2) {
                    // QCOMPARE would only return from this lambda, so a wrong value ends the whole
                    // process instead.
                    if (fields[size_t(i)]->error_text.text() != QString::number(thread * 1000 + i)
                        || fields[size_t(i)]->removed_todo != &task)
                        std::abort();
                }
            });
        }
        // The fields of a thread are destroyed as its lambda ends, so the count is settled only
        // after the joins.
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(RareValues::count(), before);
    }
};

QTEST_GUILESS_MAIN(RareValuesTest)
#include "rarevaluestest.moc"
