/*
 * Raises real SIGTERM and SIGINT in the test process and checks that the watcher turns them into
 * received() emissions once the event loop runs, in the order they were raised. The last test
 * covers a second watcher of the same signal, which stays inactive, and reads back the signal's
 * disposition after both are gone.
 */
#include "UnixSignalWatcher.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

class UnixSignalWatcherTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldDeliverTheSignalThroughTheEventLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void shouldDeliverTheSignalThroughTheEventLoop()
    {
        QFETCH(int, signalNumber);
        UnixSignalWatcher watcher({SIGTERM, SIGINT});
        // Checked before raising: without a handler, the default action of either signal would end
        // the test program.
        QVERIFY(watcher.isWatching());
        QSignalSpy received(&watcher, &UnixSignalWatcher::received);

        // The handler only queues: nothing is emitted until the loop runs.
        QCOMPARE(::raise(signalNumber), 0);
        QCOMPARE(received.count(), 0);
        QVERIFY(received.wait(5000));
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toInt(), signalNumber);
    }

    void shouldDeliverEverySignalOfABurstInOrder()
    {
        UnixSignalWatcher watcher({SIGTERM, SIGINT});
        QSignalSpy received(&watcher, &UnixSignalWatcher::received);
        ::raise(SIGINT);
        ::raise(SIGTERM);
        ::raise(SIGINT);
        // All three were raised with no loop running, so the second SIGINT must not merge with the
        // first: 3 emissions, not 2.
        QTRY_COMPARE(received.count(), 3);
        QCOMPARE(received.at(0).first().toInt(), int(SIGINT));
        QCOMPARE(received.at(1).first().toInt(), int(SIGTERM));
        QCOMPARE(received.at(2).first().toInt(), int(SIGINT));
    }

    void shouldRefuseASecondWatcherAndRestoreTheDefaultsWhenGone()
    {
        {
            UnixSignalWatcher first({SIGTERM});
            UnixSignalWatcher second({SIGTERM});
            QVERIFY(first.isWatching());
            QVERIFY(!second.isWatching());
        }
        struct sigaction action;
        // With a null new action sigaction() only reports the current one.
        QCOMPARE(::sigaction(SIGTERM, nullptr, &action), 0);
        QVERIFY(action.sa_handler == SIG_DFL);
        // A later watcher works again.
        UnixSignalWatcher again({SIGTERM});
        QVERIFY(again.isWatching());
    }
};

QTEST_GUILESS_MAIN(UnixSignalWatcherTest)
#include "unixsignalwatchertest.moc"
