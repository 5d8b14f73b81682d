// The calendar tile's counts of tomorrow, this week and next week.
#include "HomeFixture.h"
#include "LogCapture.h"
#include "MenuPreviewLabel.h"

using namespace HomeFixture;

// Every row sets the device zone, fixes the clock and saves the first day of the week, then fills
// a store, opens a home window and compares the three lines of the calendar tile. The order
// matters: start times are parsed as local times, so the zone comes first, and clock, setting and
// tasks are in place before the window exists. init() and cleanup() keep rows apart by resetting
// user data, clock, dialog answers and pool.
class HomeCalendarTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        resetUserData();
        answerDialogs();
    }

    void cleanup()
    {
        Tavix::Clock::setFixed(QDateTime());
        Dialogs::setAnswerer({});
        // A row that failed before a pool existed has nothing to delete here.
        if (Tavix::Pool::exists())
            delete Tavix::Pool::instance();
    }

    void shouldCountTomorrowThisWeekAndNextWeek_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("mondayWeeks");
        // Local start times; "done " marks a done task, "daily " a daily series from then on.
        QTest::addColumn<QStringList>("tasks");
        QTest::addColumn<int>("tomorrow");
        QTest::addColumn<int>("thisWeek");
        QTest::addColumn<int>("nextWeek");

        // With Monday weeks, this week runs from the 11th to the 17th: the task on the 10th falls
        // out, while the 17th at 23:00 still counts. Next week ends on the 24th, so the 25th falls
        // out too.
        const QByteArray utc("UTC");
        // 2026-05-13 is a Wednesday, 2026-05-17 a Sunday.
        QTest::newRow("Monday weeks on a Wednesday")
            << utc << "2026-05-13T12:00" << true
            << QStringList{"2026-05-10T12:00", "2026-05-11T10:00", "2026-05-14T09:00", "2026-05-17T23:00",
                           "2026-05-18T08:00", "2026-05-25T08:00"}
            << 1 << 3 << 1;
        // The same Wednesday with Sunday weeks: this week is the 10th to the 16th, and the 17th
        // already belongs to next week.
        QTest::newRow("Sunday weeks on a Wednesday")
            << utc << "2026-05-13T12:00" << false
            << QStringList{"2026-05-09T12:00", "2026-05-10T10:00", "2026-05-16T20:00", "2026-05-17T10:00"}
            << 0 << 2 << 1;
        QTest::newRow("Sunday weeks on a Sunday: the week starts today")
            << utc << "2026-05-17T12:00" << false
            << QStringList{"2026-05-16T10:00", "2026-05-17T10:00", "2026-05-18T09:00", "2026-05-23T20:00",
                           "2026-05-24T10:00"}
            << 1 << 3 << 1;
        QTest::newRow("a done task is not counted")
            << utc << "2026-05-13T12:00" << true << QStringList{"done 2026-05-14T09:00", "2026-05-14T10:00"}
            << 1 << 1 << 0;
        // The series began before this week, so its days count rather than its start: one
        // tomorrow, seven in either week.
        QTest::newRow("a daily series counts in each window")
            << utc << "2026-05-13T12:00" << true << QStringList{"daily 2026-05-01T10:00"} << 1 << 7 << 7;
        // Three different totals show up a line that displays another line's number. Three tasks
        // on the 14th plus the 11th and 15th make 5; the 18th holds 7.
        QStringList many;
        for (int i = 0; i < 3; ++i)
            many << QString("2026-05-14T1%1:00").arg(i);
        many << "2026-05-11T10:00" << "2026-05-15T10:00";
        for (int i = 0; i < 7; ++i)
            many << QString("2026-05-18T1%1:00").arg(i);
        QTest::newRow("3, 5 and 7") << utc << "2026-05-13T12:00" << true << many << 3 << 5 << 7;
        // Havana skips 00:00-01:00 on Sunday 2019-03-10.
        QTest::newRow("Havana: tomorrow has no midnight")
            << QByteArray("America/Havana") << "2019-03-09T12:00" << true
            << QStringList{"2019-03-10T01:30", "2019-03-10T08:00", "2019-03-11T08:00"}
            << 2 << 2 << 1;
    }

    void shouldCountTomorrowThisWeekAndNextWeek()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, now);
        QFETCH(bool, mondayWeeks);
        QFETCH(QStringList, tasks);
        QFETCH(int, tomorrow);
        QFETCH(int, thisWeek);
        QFETCH(int, nextWeek);
        DeviceZone deviceZone(zone);
        Tavix::Clock::setFixed(QDateTime::fromString(now, Qt::ISODate));
        Config::instance()->weekStartsWith = mondayWeeks;
        Config::instance()->save();
        fillStore([&](Tavix::Pool* pool) {
            for (QString text : tasks) {
                const bool done = text.startsWith("done ");
                const bool daily = text.startsWith("daily ");
                // Keeps the part after the last space, so "done 2026-05-14T09:00" becomes the bare
                // time. Both prefixes must be read before this.
                text = text.section(' ', -1);
                const QDateTime start = QDateTime::fromString(text, Qt::ISODate);
                if (daily) {
                    addSeries(pool, "Stand-up", start);
                } else {
                    addTask(pool, text, start)->is_done = done;
                }
            }
        });
        // Capturing starts before the window is built, so a line logged during construction is
        // counted below.
        LogCapture log;

        SummaryMainWindow home;
        QVERIFY(waitForCounts(&home));

        MenuPreview* calendar = tile(&home, "calendarPreview");
        QCOMPARE(calendar->line(0)->text(), QString("Tasks tomorrow: %1").arg(tomorrow));
        // Two spaces follow this colon, unlike in the other two lines, and the comparison is
        // exact.
        QCOMPARE(calendar->line(1)->text(), QString("Tasks this week:  %1").arg(thisWeek));
        QCOMPARE(calendar->line(2)->text(), QString("Tasks next week: %1").arg(nextWeek));
        QVERIFY(calendar->line(0)->iconVisible);
        QCOMPARE(log.count("Now is " + Tavix::Clock::currentDateTime().toString(Qt::ISODate)), 1);
    }
};

QTEST_MAIN(HomeCalendarTest)
#include "homecalendartest.moc"
