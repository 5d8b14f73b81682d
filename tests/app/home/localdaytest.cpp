// A local calendar day as UTC bounds, also where local midnight does not exist.
#include "LocalDay.h"

#include <QTest>

#include <time.h>

namespace {

// The text names no zone, so it is parsed as local time. setTimeSpec() then relabels the same
// digits as UTC without shifting them.
QDateTime utc(const char* text)
{
    QDateTime value = QDateTime::fromString(QLatin1String(text), Qt::ISODate);
    value.setTimeSpec(Qt::UTC);
    return value;
}

} // namespace

class LocalDayTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldFindTheDaysBounds_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::newRow("UTC") << QByteArray("UTC") << QDate(2019, 6, 1) << utc("2019-06-01T00:00:00")
                             << utc("2019-06-02T00:00:00");
        QTest::newRow("Berlin summer") << QByteArray("Europe/Berlin") << QDate(2019, 6, 1)
                                       << utc("2019-05-31T22:00:00") << utc("2019-06-01T22:00:00");
        // The clocks go forward that night, so the day lasts 23 hours: from 23:00 UTC to 22:00
        // UTC.
        QTest::newRow("Berlin short day") << QByteArray("Europe/Berlin") << QDate(2019, 3, 31)
                                          << utc("2019-03-30T23:00:00") << utc("2019-03-31T22:00:00");
        // The clocks jump from 0:00 to 1:00, so the day starts at 1:00 local time, which is 5:00
        // UTC.
        QTest::newRow("Havana midnight gap") << QByteArray("America/Havana") << QDate(2019, 3, 10)
                                             << utc("2019-03-10T05:00:00") << utc("2019-03-11T04:00:00");
    }

    void shouldFindTheDaysBounds()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, date);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        // TZ belongs to the whole process. It is put back before the checks because a failing one
        // returns at once and would leave the zone to later rows.
        const QByteArray previous = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
        const LocalDay day(date);
        qputenv("TZ", previous);
        tzset();

        QCOMPARE(day.start(), start);
        QCOMPARE(day.end(), end);
        QVERIFY(day.contains(start));
        // The day includes its start but not its end, so neighbouring days share no moment.
        QVERIFY(day.contains(end.addMSecs(-1)));
        QVERIFY(!day.contains(start.addMSecs(-1)));
        QVERIFY(!day.contains(end));
        QVERIFY(!day.contains(QDateTime()));
    }
};

QTEST_MAIN(LocalDayTest)
#include "localdaytest.moc"
