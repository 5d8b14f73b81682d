// The counts on the "new task" and "today" buttons and the runs of the preview query.
#include "Clock.h"
#include "HomeFixture.h"
#include "MenuPreviewLabel.h"
#include "SortType.h"
#include "StoreLocker.h"

#include <QThreadPool>

using namespace HomeFixture;

namespace {

// The text carries no offset, so it is parsed as local time; setTimeSpec() then keeps the clock
// fields and changes the zone they are read in. "2019-05-31T22:00:00" becomes 22:00Z whatever zone
// the test runs in.
QDateTime utc(const char* text)
{
    QDateTime value = QDateTime::fromString(QLatin1String(text), Qt::ISODate);
    value.setTimeSpec(Qt::UTC);
    return value;
}

} // namespace

class HomePreviewsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each data row too, not just once per test function, so a row does
    // not count tasks left by the row before.
    void init()
    {
        resetUserData();
        answerDialogs();
    }

    void cleanup()
    {
        Tavix::Clock::setFixed(QDateTime());
        Dialogs::setAnswerer({});
        if (Tavix::Pool::exists())
            delete Tavix::Pool::instance();
    }

    // The rows pin down one rule: a dated task counts for today when its start or its end falls
    // from local midnight up to, but not including, the next midnight. A task that merely spans
    // the day, yesterday to tomorrow, counts 0.
    void shouldCountAllTasksAndTodaysTasks_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<int>("today");

        for (const char* zone : {"UTC", "Europe/Berlin"}) {
            const QByteArray z(zone);
            const bool berlin = z == "Europe/Berlin";
            // Local midnight of 2019-06-01 and the minute before, as UTC instants.
            const QDateTime midnight = berlin ? utc("2019-05-31T22:00:00") : utc("2019-06-01T00:00:00");
            // Noon, so that whole days added or taken away land in the middle of the neighbouring
            // days, far from either edge. For Berlin this is 10:00Z on 1 June.
            const QDateTime now = midnight.addSecs(12 * 3600);
            QTest::addRow("%s: starts today", zone) << z << now << now << now.addDays(2) << 1;
            QTest::addRow("%s: ends today", zone) << z << now << now.addDays(-2) << now << 1;
            QTest::addRow("%s: yesterday to tomorrow", zone) << z << now << now.addDays(-1) << now.addDays(1) << 0;
            QTest::addRow("%s: starts at midnight", zone) << z << now << midnight << midnight.addDays(3) << 1;
            QTest::addRow("%s: ends a minute before today", zone)
                << z << now << midnight.addDays(-3) << midnight.addSecs(-60) << 0;
            QTest::addRow("%s: starts at the next midnight", zone)
                << z << now << midnight.addDays(1) << midnight.addDays(2) << 0;
        }
        // Berlin's short day: 23 hours, from 2019-03-30T23:00Z to 2019-03-31T22:00Z.
        const QByteArray berlin("Europe/Berlin");
        const QDateTime shortDay = utc("2019-03-31T10:00:00");
        // 21:30Z is 23:30 in Berlin, still the same day.
        QTest::newRow("Berlin short day: late evening")
            << berlin << shortDay << utc("2019-03-31T21:30:00") << utc("2019-04-02T10:00:00") << 1;
        // A day taken as 24 hours from 23:00Z would run to 23:00Z and wrongly include this start;
        // the real day ends an hour earlier.
        QTest::newRow("Berlin short day: next midnight")
            << berlin << shortDay << utc("2019-03-31T22:00:00") << utc("2019-04-02T10:00:00") << 0;
        // Havana skips local midnight on 2019-03-10: the day begins at 01:00 CDT (05:00Z).
        const QByteArray havana("America/Havana");
        const QDateTime gapDay = utc("2019-03-10T17:00:00");
        QTest::newRow("Havana gap: first minute")
            << havana << gapDay << utc("2019-03-10T05:00:00") << utc("2019-03-12T05:00:00") << 1;
        // 04:59Z is still 23:59 on 9 March, at Havana's winter offset of five hours.
        QTest::newRow("Havana gap: minute before")
            << havana << gapDay << utc("2019-03-08T05:00:00") << utc("2019-03-10T04:59:00") << 0;
    }

    void shouldCountAllTasksAndTodaysTasks()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(int, today);
        // Declared before the home, so the zone is still in place when the home is destroyed at
        // the end of the row.
        DeviceZone deviceZone(zone);
        Tavix::Clock::setFixed(now);
        fillStore([&](Tavix::Pool* pool) {
            addTask(pool, "Dated", start, end);
            addTask(pool, "Without date");
        });

        SummaryMainWindow home;
        QVERIFY(waitForCounts(&home));
        // The undated task counts here but not for today, which is why this number stays 2 in rows
        // where today is 0.
        QCOMPARE(button(&home, "thingsButton")->number(), 2);
        QCOMPARE(button(&home, "todayButton")->number(), today);
        QCOMPARE(tile(&home, "todayWidget")->count(), today);
    }

    void shouldShowZeroOnAnEmptyStore()
    {
        SummaryMainWindow home;
        QVERIFY(waitForCounts(&home));
        QCOMPARE(button(&home, "thingsButton")->number(), 0);
        QCOMPARE(button(&home, "todayButton")->number(), 0);
        QCOMPARE(tile(&home, "thingsWidget")->count(), 0);
    }

    // Three tasks and two added ones make 5; showing the first refresh's result instead would
    // leave 4.
    void shouldShowOnlyTheLatestRunsResult()
    {
        fillStore([](Tavix::Pool* pool) {
            for (int i = 0; i < 3; ++i)
                addTask(pool, QString("Task %1").arg(i));
        });
        SummaryMainWindow home;
        QVERIFY(waitForCounts(&home));
        auto addOne = []() {
            Tavix::StoreLocker locker;
            Tavix::Pool::instance()->newTodo()->note = "Added";
        };

        // The first refresh finishes on its worker; its result waits in the event queue
        // while the second refresh replaces its query.
        addOne();
        home.updatePreviews();
        // waitForDone() blocks without running this thread's event loop, so the finished result
        // cannot be delivered before processEvents() below.
        QThreadPool::globalInstance()->waitForDone();
        addOne();
        home.updatePreviews();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();

        QCOMPARE(button(&home, "thingsButton")->number(), 5);
        QCOMPARE(tile(&home, "thingsWidget")->count(), 5);
    }

    void shouldSortTheTilesAsTheTaskLists()
    {
        fillStore([](Tavix::Pool* pool) {
            Tavix::Todo* older = addTask(pool, "Older");
            // Set by hand, a month apart, so the order does not depend on how quickly the two
            // tasks are made.
            older->creation_date = utc("2020-01-01T10:00:00");
            Tavix::Todo* newer = addTask(pool, "Newer");
            newer->creation_date = utc("2020-02-01T10:00:00");
        });
        SummaryMainWindow home;
        QVERIFY(waitForCounts(&home));
        QCOMPARE(tile(&home, "thingsWidget")->line(0)->text(), QString("Newer"));

        Config::instance()->taskListSortBy = Tavix::SortType::CreationDateAsc;
        home.updatePreviews();
        QTRY_COMPARE(tile(&home, "thingsWidget")->count(), 2);
        QCOMPARE(tile(&home, "thingsWidget")->line(0)->text(), QString("Older"));
    }
};

QTEST_MAIN(HomePreviewsTest)
#include "homepreviewstest.moc"
