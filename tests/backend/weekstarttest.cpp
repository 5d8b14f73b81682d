/*
 * Checks the calculation that takes a date back to the first day of its week, for weeks that start
 * on Monday or on Sunday.
 */
#include "WeekStart.h"

#include <QTest>

using Tavix::WeekStart;

class WeekStartTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldGiveTheFirstDayOfTheWeekThatHoldsTheDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("fromMonday");
        QTest::addColumn<QDate>("first");
        // 14 June 2010 is a Monday, 13 and 20 June are Sundays.
        QTest::newRow("Wednesday, weeks from Monday") << QDate(2010, 6, 16) << true << QDate(2010, 6, 14);
        // Wednesday is three days after Sunday, so 16 June goes back to 13 June.
        QTest::newRow("Wednesday, weeks from Sunday") << QDate(2010, 6, 16) << false << QDate(2010, 6, 13);
        QTest::newRow("Monday, weeks from Monday") << QDate(2010, 6, 14) << true << QDate(2010, 6, 14);
        // With weeks from Monday, Sunday is the last day and goes back six days, not forward to
        // the next Monday.
        QTest::newRow("Sunday, weeks from Monday") << QDate(2010, 6, 20) << true << QDate(2010, 6, 14);
        QTest::newRow("Sunday starts its own week") << QDate(2010, 6, 20) << false << QDate(2010, 6, 20);
        QTest::newRow("Saturday, weeks from Sunday") << QDate(2010, 6, 19) << false << QDate(2010, 6, 13);
        // 1 January 2010 is a Friday, so four days back crosses into December 2009.
        QTest::newRow("across a year") << QDate(2010, 1, 1) << true << QDate(2009, 12, 28);
    }

    void shouldGiveTheFirstDayOfTheWeekThatHoldsTheDate()
    {
        QFETCH(QDate, date);
        QFETCH(bool, fromMonday);
        QFETCH(QDate, first);
        QCOMPARE(WeekStart::firstDayOfWeek(date, fromMonday), first);
    }

    void shouldKeepAnInvalidDateInvalid()
    {
        // An invalid date must come back invalid and not as some real day.
        QVERIFY(!WeekStart::firstDayOfWeek(QDate(), true).isValid());
    }
};

QTEST_GUILESS_MAIN(WeekStartTest)
#include "weekstarttest.moc"
