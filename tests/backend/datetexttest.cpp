/*
 * Checks the conversion between QDateTime and text in Tavix::DateText, in both directions. Qt Test
 * runs each slot that has a matching _data slot once per row, and the slot fetches its columns by
 * name. The formatting and first parsing tests compare against hand-written values, while the
 * later ones use compareWithQDate, which takes QDate and QTime as the reference for what is valid
 * and which instant is meant.
 */
#include "DateText.h"

#include <QTest>

class DateTextTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldFormatUtcValue_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("utc") << QDateTime(QDate(2011, 3, 4), QTime(17, 5, 9, 120), Qt::UTC)
                             << QStringLiteral("2011-03-04 17:05:09.120");
        // 01:00 at an offset of 7200 seconds is 23:00 UTC on the previous day, so the date must
        // change along with the hour.
        QTest::newRow("offset converts to utc") << QDateTime(QDate(2011, 3, 4), QTime(1, 0), Qt::OffsetFromUTC, 7200)
                                                << QStringLiteral("2011-03-03 23:00:00.000");
        QTest::newRow("invalid") << QDateTime() << QString();
    }

    void shouldFormatUtcValue()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, text);
        QCOMPARE(Tavix::DateText::format(value), text);
    }

    void shouldParseStoredAndIsoForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("value");
        const QDateTime withMs(QDate(2011, 3, 4), QTime(17, 5, 9, 120), Qt::UTC);
        const QDateTime noMs(QDate(2011, 3, 4), QTime(17, 5, 9), Qt::UTC);
        QTest::newRow("stored") << QStringLiteral("2011-03-04 17:05:09.120") << withMs;
        QTest::newRow("iso with z") << QStringLiteral("2011-03-04T17:05:09.120Z") << withMs;
        // Text that names no zone is expected to be read as UTC, not local time.
        QTest::newRow("iso without ms") << QStringLiteral("2011-03-04T17:05:09") << noMs;
        // The fraction is decimal: .1 means 100 ms, not 1 ms.
        QTest::newRow("one digit fraction") << QStringLiteral("2011-03-04 17:05:09.1")
                                            << QDateTime(QDate(2011, 3, 4), QTime(17, 5, 9, 100), Qt::UTC);
        QTest::newRow("empty") << QString() << QDateTime();
        // These 19 characters match the length of a date and time without a fraction, so length
        // alone cannot reject them.
        QTest::newRow("garbage") << QStringLiteral("not a date at all!!") << QDateTime();
        QTest::newRow("bad month") << QStringLiteral("2011-13-04 17:05:09.120") << QDateTime();
        QTest::newRow("trailing text") << QStringLiteral("2011-03-04 17:05:09.120 x") << QDateTime();
    }

    void shouldParseStoredAndIsoForms()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, value);
        const QDateTime parsed = Tavix::DateText::parse(text);
        QCOMPARE(parsed.isValid(), value.isValid());
        // Rejected text has no instant or zone to compare, so agreement on validity is enough.
        if (value.isValid()) {
            QCOMPARE(parsed, value);
            QCOMPARE(parsed.timeSpec(), Qt::UTC);
        }
    }

    // Each text reads as QDate and QTime read its fields: the same instant, validity and
    // zone, across leap days, the ends of months and years, and the ends of the range.
    void shouldReadEveryDateAsQDateAndQTimeDo_data()
    {
        QTest::addColumn<QString>("text");
        // QDate has no year 0 and accepts 29 February in 2000 but not in 1900; QTime refuses 24:00
        // and second 60. Those rows expect an invalid result.
        const char* const texts[] = {
            "1970-01-01 00:00:00.000", "1969-12-31 23:59:59.999", "0001-01-01 00:00:00.000",
            "0001-02-28 12:00:00.000", "0000-06-15 12:00:00.000", "9999-12-31 23:59:59.999",
            "2000-02-29 08:30:00.000", "1900-02-29 08:30:00.000", "2024-02-29 00:00:00.000",
            "2023-02-29 00:00:00.000", "1600-02-29 00:00:00.000", "2011-04-31 10:00:00.000",
            "2011-04-30 10:00:00.000", "2011-12-31 10:00:00.000", "2011-00-10 10:00:00.000",
            "2011-03-00 10:00:00.000", "2011-03-32 10:00:00.000", "2011-03-04 24:00:00.000",
            "2011-03-04 23:60:00.000", "2011-03-04 23:59:60.000", "2011-03-04T23:59:59.9999Z",
            "2038-01-19 03:14:08.000", "1582-10-10 00:00:00.000",
        };
        for (const char* text : texts)
            QTest::newRow(text) << QString::fromLatin1(text);
    }

    void shouldReadEveryDateAsQDateAndQTimeDo()
    {
        QFETCH(QString, text);
        compareWithQDate(text);
    }

    void shouldReadEveryDayOfFourCenturiesAsQDateDoes()
    {
        // Every day of one whole cycle of the calendar, each at a different time of day.
        for (QDate date(1901, 1, 1); date.year() < 2301; date = date.addDays(1)) {
            // The 64-bit Julian day keeps the product from overflowing. For 1901-01-01 it is
            // 2415386, and 2415386 * 7919 % 86400000 gives 33041734 ms, or 09:10:41.734.
            const QString text = QStringLiteral("%1 %2").arg(date.toString(Qt::ISODate),
                                                            QTime(0, 0).addMSecs(int(date.toJulianDay() * 7919 % 86400000)).toString(QStringLiteral("HH:mm:ss.zzz")));
            compareWithQDate(text);
            // A failed check in the helper returns only from the helper, so the loop must stop
            // itself.
            if (QTest::currentTestFailed())
                return;
        }
    }

private:
    // Sits outside the private slots so that Qt Test does not run it as a test.
    static void compareWithQDate(const QString& text)
    {
        // Fields are cut at fixed positions, so the text needs two-digit fields and three fraction
        // digits. A fourth digit is dropped: .9999 expects 999 ms, without rounding up.
        const QDate date(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
        const QTime time(text.mid(11, 2).toInt(), text.mid(14, 2).toInt(), text.mid(17, 2).toInt(),
                         text.mid(20, 3).toInt());
        const QDateTime expected = date.isValid() && time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
        const QDateTime parsed = Tavix::DateText::parse(text);
        QVERIFY2(parsed.isValid() == expected.isValid(), qPrintable(text));
        if (!expected.isValid())
            return;
        QVERIFY2(parsed == expected, qPrintable(text));
        // Equality of QDateTime compares instants only, so the zone and the displayed date and
        // time are checked separately.
        QCOMPARE(parsed.timeSpec(), Qt::UTC);
        QCOMPARE(parsed.date(), expected.date());
        QCOMPARE(parsed.time(), expected.time());
        QCOMPARE(parsed.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        // The overload taking bytes and a length must agree with the QString one. Both temporary
        // arrays live until the call ends.
        QCOMPARE(Tavix::DateText::parse(text.toUtf8().constData(), text.toUtf8().size()), parsed);
    }
};

QTEST_GUILESS_MAIN(DateTextTest)
#include "datetexttest.moc"
