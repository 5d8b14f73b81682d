// The service between alarms: one timer until the next alarm and one until the next local
// midnight. The clock starts with TAVIX_CLOCK_START an hour before the first alarm and is
// moved on as a test moves a running clock (Clock::runFrom); each alarm must still ring on
// its second, after a notice of the main program, a zone change and across midnight, and
// midnight must bring the instancing.
#include "AlarmChecker.h"
#include "Clock.h"
#include "DateText.h"
#include "LocalServer.h"
#include "LocalService.h"
#include "ServiceFixture.h"
#include "SystemTimeWatcher.h"
#include "TaskInstancer.h"
#include "Todo.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <ctime>

namespace {

// 14:00 in Berlin, 22:00 in Tokyo: Tokyo's midnight is two hours ahead, Berlin's ten.
const QDateTime First(QDate(2026, 12, 14), QTime(13, 0), Qt::UTC);
const QDateTime TokyoMidnight(QDate(2026, 12, 14), QTime(15, 0), Qt::UTC);

void setZone(const char* zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

class AlarmSleepTest : public QObject
{
    Q_OBJECT

private:
    ServiceStore* store = nullptr;
    QList<QPair<int, QDateTime>> rings; // task, the clock when it rang
    QByteArray zoneBefore;
    // An event a loaded machine may hold up for long.
    static constexpr int WaitMs = 60000;

    int addAlarmAt(const QString& note, const QDateTime& when)
    {
        const int task = store->addTask(note);
        store->addAlarm(task, when, true, 0);
        return task;
    }

    // How late a timer of the test's own for the instant fires: what a busy machine lets
    // any timer of this event loop come late; -1 when it never fires.
    static qint64 lateOfATimerFor(const QDateTime& due)
    {
        QObject context;
        QDateTime fired;
        QTimer::singleShot(int(qMax<qint64>(0, Tavix::Clock::currentDateTimeUtc().msecsTo(due))), Qt::PreciseTimer,
                           &context, [&fired] { fired = Tavix::Clock::currentDateTimeUtc(); });
        if (!QTest::qWaitFor([&] { return fired.isValid(); }, WaitMs))
            return -1;
        return qMax<qint64>(0, due.msecsTo(fired));
    }

    // Waits for the ring of the task and checks that it came on its second, as late at
    // most as the test's own timer for the instant.
    bool rangOnTime(int task, const QDateTime& due)
    {
        const qint64 reference = lateOfATimerFor(due);
        if (reference < 0
            || !QTest::qWaitFor([&] { return !rings.isEmpty() && rings.last().first == task; }, WaitMs))
            return false;
        const qint64 late = due.msecsTo(rings.last().second);
        if (late < 0 || late >= reference + 1000) {
            qWarning() << "rang" << late << "ms after its time, a timer of the test's" << reference << "ms";
            return false;
        }
        return true;
    }

    // A store of one task whose alarm is an hour after start, the clock running from start,
    // no ledger and no rings yet.
    int startWithOneAlarm(const QString& note, const QDateTime& start)
    {
        store->clear();
        rings.clear();
        QFile::remove(Tavix::Paths::daemonStateFile());
        Tavix::Clock::runFrom(start);
        return addAlarmAt(note, start.addSecs(3600));
    }

    void recordRings(AlarmChecker& checker)
    {
        connect(&checker, &AlarmChecker::openAlarm, this, [this](Tavix::Todo* todo, Tavix::Alarm*, bool) {
            rings.append({todo->todo_id, Tavix::Clock::currentDateTimeUtc()});
        });
    }

    // Records the checker's rings and makes its first pass.
    void firstPass(AlarmChecker& checker)
    {
        recordRings(checker);
        QMetaObject::invokeMethod(&checker, "connected_cb");
    }

    // What the alarm window does when the user taps Done on the shown alarm.
    void answer(AlarmChecker& checker, int task)
    {
        store->exec(QStringLiteral("UPDATE TODO_PROJECT SET is_done = 1 WHERE todo_id = %1").arg(task));
        checker.nextActiveAlarm(true);
    }

private slots:
    void initTestCase()
    {
        zoneBefore = qgetenv("TZ");
        qputenv("TAVIX_CLOCK_START", First.addSecs(-3600).toString(Qt::ISODateWithMs).toLatin1());
        QCOMPARE(Tavix::Clock::currentDateTimeUtc().secsTo(First), 3600);
        QFile::remove(Tavix::Paths::daemonStateFile());
        store = new ServiceStore;
        store->clear();
        store->exec(QStringLiteral("DELETE FROM RECURRENCE"));
    }

    void cleanupTestCase()
    {
        delete store;
        setZone(zoneBefore.constData());
        Tavix::Clock::runFrom(QDateTime());
    }

    void shouldRingEachAlarmOnItsSecondAndInstanceAtMidnightWhileSleeping()
    {
        const int first = addAlarmAt(QStringLiteral("Water the ferns"), First);
        const int second = addAlarmAt(QStringLiteral("Call the plumber"), First.addSecs(3600));
        const int afterMidnight = addAlarmAt(QStringLiteral("Take the bins out"), TokyoMidnight.addSecs(60));

        // Wired as in the service.
        CommandSink tavix;
        LocalServer server;
        QVERIFY(!server.isAlreadyRunning());
        AlarmChecker checker;
        TaskInstancer instancer(QStringLiteral(TAVIX_DAEMON));
        SystemTimeWatcher watcher;
        connect(&server, &LocalServer::alarmsChanged, &checker, &AlarmChecker::wake);
        connect(&instancer, &TaskInstancer::instanced, &checker, &AlarmChecker::wake);
        connect(&watcher, &SystemTimeWatcher::changed, &checker, &AlarmChecker::wake);
        connect(&watcher, &SystemTimeWatcher::changed, &instancer, &TaskInstancer::dayCheck);
        recordRings(checker);
        QTRY_COMPARE(tavix.messages.size(), 1); // the start's instancing

        // The first pass: nothing due, one timer for the alarm an hour away.
        QMetaObject::invokeMethod(&checker, "connected_cb");
        QVERIFY(rings.isEmpty());
        QVERIFY2(qAbs(checker.sleepMs() - 3600 * 1000) < 2000, qPrintable(QString::number(checker.sleepMs())));

        // The clock moves to two seconds before it: the long sleep is measured again.
        Tavix::Clock::runFrom(First.addSecs(-2));
        QVERIFY(rangOnTime(first, First));
        answer(checker, first);

        // The main program adds an alarm three seconds ahead and tells the service.
        const QDateTime soon = Tavix::Clock::currentDateTimeUtc().addSecs(3);
        const int added = addAlarmAt(QStringLiteral("Feed the cat"), soon);
        QVERIFY(LocalService::sendCommand(LocalServer::ServiceName, "ALARMS_CHANGED\r\n"));
        QVERIFY(rangOnTime(added, soon));
        answer(checker, added);
        QVERIFY(qAbs(checker.sleepMs() - Tavix::Clock::currentDateTimeUtc().msecsTo(First.addSecs(3600))) < 2000);

        // Tokyo: the alarms keep their instants, midnight comes eight hours sooner.
        QVERIFY(qAbs(instancer.sleepMs() - TaskInstancer::MaxSleepMs) < 30000);
        setZone("Asia/Tokyo");
        watcher.check();
        QTRY_VERIFY(qAbs(instancer.sleepMs() - Tavix::Clock::currentDateTimeUtc().msecsTo(TokyoMidnight)) < 2000);
        Tavix::Clock::runFrom(First.addSecs(3600 - 2));
        QVERIFY(rangOnTime(second, First.addSecs(3600)));
        answer(checker, second);
        QCOMPARE(tavix.messages.size(), 1);

        // Across Tokyo's midnight: the instancing at its first second, then the next alarm.
        Tavix::Clock::runFrom(TokyoMidnight.addSecs(-2));
        const qint64 reference = lateOfATimerFor(TokyoMidnight);
        QVERIFY(reference >= 0);
        QTRY_COMPARE_WITH_TIMEOUT(tavix.messages.size(), 2, WaitMs);
        QCOMPARE(tavix.messages.last(), TaskInstancer::Command);
        QVERIFY(instancer.lastRunTime() >= TokyoMidnight);
        QVERIFY2(TokyoMidnight.msecsTo(instancer.lastRunTime()) < reference + 1000,
                 qPrintable(QStringLiteral("%1 against a timer of the test's %2 ms late")
                                .arg(instancer.lastRunTime().toString(Qt::ISODateWithMs))
                                .arg(reference)));
        QCOMPARE(rings.last().first, second);
        Tavix::Clock::runFrom(TokyoMidnight.addSecs(58));
        QVERIFY(rangOnTime(afterMidnight, TokyoMidnight.addSecs(60)));
        QCOMPARE(rings.size(), 4);
    }

    // The main program writes a long instancing in many steps, telling the service after
    // each: the service looks once the store is quiet, not at each step (each look would
    // hold the file against the next step), yet never put off for as long as notices come,
    // and an alarm the steps brought closer still rings on its second.
    void shouldLookAtAStoreWrittenInManyStepsOnceItIsQuiet()
    {
        const QDateTime start = First.addDays(3);
        const int task = startWithOneAlarm(QStringLiteral("Water the plants"), start);
        AlarmChecker checker;
        firstPass(checker);
        const auto asleep = [&checker] { return checker.sleepMs() > 3000 * 1000; };
        QVERIFY(asleep());

        // A notice waits for the store to be quiet.
        checker.wake();
        QVERIFY(!asleep());
        QVERIFY(checker.sleepMs() > 0);
        QVERIFY(checker.sleepMs() <= AlarmChecker::WakeSettleMs);
        QTRY_VERIFY(asleep());

        // Steps every 20 ms, the first one bringing the alarm closer: the look comes while
        // the notices still come, however long the steps go on.
        const QDateTime soon = Tavix::Clock::currentDateTimeUtc().addSecs(4);
        store->exec(QStringLiteral("UPDATE ALARM SET alarm_time = '%1' WHERE todo_id = %2")
                        .arg(Tavix::DateText::format(soon))
                        .arg(task));
        QElapsedTimer stepping;
        stepping.start();
        bool looked = false;
        while (!looked && stepping.elapsed() < WaitMs) {
            checker.wake();
            QTest::qWait(20);
            looked = checker.sleepMs() > AlarmChecker::WakeSettleMs;
        }
        QVERIFY2(looked, "the service never looked while the steps went on");
        QVERIFY(rangOnTime(task, soon));
    }

    // The main program's notice may never come (a socket that dropped it, a service started
    // after the write): the write itself ends the sleep, and the alarm rings on its second.
    void shouldRingAnAlarmWrittenWithoutANotice_data()
    {
        QTest::addColumn<bool>("moved"); // an alarm an hour away moved closer, else a new one
        QTest::newRow("a new alarm") << false;
        QTest::newRow("an alarm moved closer") << true;
    }

    void shouldRingAnAlarmWrittenWithoutANotice()
    {
        QFETCH(bool, moved);
        const QDateTime start = First.addDays(2);
        const int far = startWithOneAlarm(QStringLiteral("Book the dentist"), start);
        AlarmChecker checker;
        firstPass(checker);
        QVERIFY(rings.isEmpty());
        QVERIFY(checker.sleepMs() > 3000 * 1000);

        const QDateTime soon = Tavix::Clock::currentDateTimeUtc().addSecs(3);
        int task = far;
        if (moved)
            store->exec(QStringLiteral("UPDATE ALARM SET alarm_time = '%1' WHERE todo_id = %2")
                            .arg(Tavix::DateText::format(soon))
                            .arg(far));
        else
            task = addAlarmAt(QStringLiteral("Feed the cat"), soon);
        QVERIFY(rangOnTime(task, soon));
    }
};

QTEST_MAIN(AlarmSleepTest)
#include "alarmsleeptest.moc"
