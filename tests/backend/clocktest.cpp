#include "Clock.h"

#include <QTest>
#include <QThread>

#include <memory>

using namespace Tavix;

// A process started with TAVIX_CLOCK_START begins at that instant and runs on.
class ClockTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Read once, on the clock's first use.
        qputenv("TAVIX_CLOCK_START", "2019-03-10T05:30:00Z");
    }

    void shouldStartAtTheGivenInstantAndRunOn()
    {
        const QDateTime start(QDate(2019, 3, 10), QTime(5, 30), Qt::UTC);
        const QDateTime first = Clock::currentDateTimeUtc();
        QVERIFY(first >= start);
        QVERIFY(first < start.addSecs(60));
        QTRY_VERIFY(Clock::currentDateTimeUtc() > first);
        QCOMPARE(Clock::currentDate(), QDate(2019, 3, 10));
    }

    void shouldLetAFixedTimeWinAndRunOnWhenFreed()
    {
        const QDateTime fixed(QDate(2011, 3, 16), QTime(12, 0), Qt::UTC);
        Clock::setFixed(fixed);
        QCOMPARE(Clock::currentDateTimeUtc(), fixed);
        Clock::setFixed(QDateTime());
        QCOMPARE(Clock::currentDateTimeUtc().date(), QDate(2019, 3, 10));
    }

    // Records made in one batch share one time; the clock stands only on the batch's
    // thread, and runs on once the outermost batch is gone.
    void shouldStandWithinABatchOnItsOwnThreadOnly()
    {
        QDateTime first;
        {
            const Clock::Batch batch;
            first = Clock::currentDateTimeUtc();
            QTest::qSleep(20);
            {
                const Clock::Batch inner;
                QTest::qSleep(20);
                QCOMPARE(Clock::currentDateTimeUtc(), first);
            }
            QCOMPARE(Clock::currentDateTimeUtc(), first);
            QDateTime elsewhere;
            std::unique_ptr<QThread> other(QThread::create([&elsewhere] { elsewhere = Clock::currentDateTimeUtc(); }));
            other->start();
            QVERIFY(other->wait(10000));
            QVERIFY(elsewhere >= first.addMSecs(40));
        }
        QVERIFY(Clock::currentDateTimeUtc() >= first.addMSecs(40));
    }
};

QTEST_GUILESS_MAIN(ClockTest)
#include "clocktest.moc"
