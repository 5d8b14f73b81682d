#include "DateText.h"

#include <QtTest>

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
        QTest::newRow("iso without ms") << QStringLiteral("2011-03-04T17:05:09") << noMs;
        QTest::newRow("one digit fraction") << QStringLiteral("2011-03-04 17:05:09.1")
                                            << QDateTime(QDate(2011, 3, 4), QTime(17, 5, 9, 100), Qt::UTC);
        QTest::newRow("empty") << QString() << QDateTime();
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
        if (value.isValid()) {
            QCOMPARE(parsed, value);
            QCOMPARE(parsed.timeSpec(), Qt::UTC);
        }
    }
};

QTEST_GUILESS_MAIN(DateTextTest)
#include "datetexttest.moc"
