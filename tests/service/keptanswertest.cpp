// Answers the store does not take: another program holds it (BEGIN EXCLUSIVE on a
// connection of its own), or it refuses the write. The snooze is kept by the service, rings
// at its time, once, and is stored once the store takes it; a held store, a pipe or a folder
// in the store file's place is told once when it starts and once when it ends.
#include "CheckerPasses.h"
#include "LogCapture.h"
#include "ServiceFixture.h"

#include <QFileInfo>
#include <QTest>

#include <memory>
#include <sys/stat.h>

namespace {

const QDateTime FirstPass(QDate(2026, 12, 14), QTime(9, 0, 0), Qt::UTC);
const char* const Kept = "is kept by the service until the store takes it";
const char* const HeldStarts = "Another program holds the task store";
const char* const HeldEnds = "The task store is free again";

enum class Refusal { Held, Refused };

// What keeps the store from taking the answers while it lives.
class StoreRefusal
{
public:
    StoreRefusal(ServiceStore& store, Refusal kind)
        : kind(kind)
        , store(store)
    {
        if (kind == Refusal::Held) {
            locker = std::make_unique<ServiceStore>(Tavix::Paths::databaseFile(), QStringLiteral("locker"));
            ok = locker->exec(QStringLiteral("BEGIN EXCLUSIVE"));
        } else {
            ok = store.exec(QStringLiteral(
                "CREATE TRIGGER failing BEFORE UPDATE ON ALARM BEGIN SELECT RAISE(ABORT, 'forced'); END"));
        }
    }

    bool end()
    {
        if (kind == Refusal::Held)
            return locker->exec(QStringLiteral("COMMIT"));
        return store.exec(QStringLiteral("DROP TRIGGER failing"));
    }

    bool ok = false;

private:
    Refusal kind;
    ServiceStore& store;
    std::unique_ptr<ServiceStore> locker;
};

// A task whose alarm rang at the checker's first pass.
struct RungAlarm {
    RungAlarm(QObject* context, const QString& title)
        : task(store.addTask(title))
        , alarm(store.addAlarm(task, FirstPass, true, 300))
    {
        recordShown(checker, context, &shown);
        passAt(checker, FirstPass);
    }

    CommandSink sink;
    ServiceStore store;
    const int task;
    const int alarm;
    AlarmChecker checker;
    QList<ShownAlarm> shown;
};

} // namespace

Q_DECLARE_METATYPE(Refusal)

class KeptAnswerTest : public QObject
{
    Q_OBJECT

private:
    static void pass(AlarmChecker& checker, int secondsAfterFirst)
    {
        passAt(checker, FirstPass.addSecs(secondsAfterFirst));
    }

    static void snooze(AlarmChecker& checker, const ShownAlarm& shown, int secondsAfterFirst)
    {
        snoozeShown(checker, shown, FirstPass.addSecs(secondsAfterFirst));
    }

    static void refusals()
    {
        QTest::addColumn<Refusal>("refusal");
        QTest::newRow("held by another program") << Refusal::Held;
        QTest::newRow("refused by the store") << Refusal::Refused;
    }

private slots:
    void init()
    {
        QFile::remove(Tavix::Paths::daemonStateFile());
        QFile::remove(Tavix::Paths::databaseFile());
    }

    void shouldRingAKeptSnoozeAtItsTime_data() { refusals(); }

    // It rings with what it was answered on, and an answer to it reaches the row the first
    // ring left, once the store takes it.
    void shouldRingAKeptSnoozeAtItsTime()
    {
        QFETCH(Refusal, refusal);
        RungAlarm rung(this, QStringLiteral("Water the plants"));
        ServiceStore& store = rung.store;
        AlarmChecker& checker = rung.checker;
        const QList<ShownAlarm>& shown = rung.shown;
        QCOMPARE(shown.size(), 1);

        LogCapture log;
        StoreRefusal refused(store, refusal);
        QVERIFY(refused.ok);
        snooze(checker, shown.last(), 300);
        QCOMPARE(log.plainLines().filter(Kept).size(), 1);
        pass(checker, 60);
        QCOMPARE(shown.size(), 1);
        pass(checker, 300);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().todo->todo_id, rung.task);
        QCOMPARE(shown.last().alarm->alarm_id, rung.alarm);
        QCOMPARE(shown.last().alarm->alarmTime(Tavix::Utc), FirstPass.addSecs(300));

        QVERIFY(refused.end());
        shown.last().alarm->setTodo(shown.last().todo, Tavix::KeepInstant);
        shown.last().alarm->is_active = false;
        checker.updateTodoAlarm(shown.last().todo, shown.last().alarm);
        checker.nextActiveAlarm(true);
        QCOMPARE(store.alarmColumn(rung.alarm, "is_active").toInt(), 0);
        pass(checker, 600);
        QCOMPARE(shown.size(), 2);
        if (refusal == Refusal::Held) {
            // The wait is told once as it starts and once as it ends, however many passes
            // and answers met it; no statement is logged.
            QCOMPARE(log.plainLines().filter(HeldStarts).size(), 1);
            QCOMPARE(log.plainLines().filter(HeldEnds).size(), 1);
            QVERIFY2(log.plainLines().filter("SELECT").isEmpty(), qPrintable(log.plainLines().join('\n')));
            QVERIFY2(log.plainLines().filter("UPDATE").isEmpty(), qPrintable(log.plainLines().join('\n')));
        }
    }

    void shouldRingAKeptSnoozeLeftUnansweredOnce_data() { refusals(); }

    // As a stored snooze does: left unanswered it is left missed, at the passes while it is
    // kept and once it is stored.
    void shouldRingAKeptSnoozeLeftUnansweredOnce()
    {
        QFETCH(Refusal, refusal);
        RungAlarm rung(this, QStringLiteral("Call the plumber"));
        ServiceStore& store = rung.store;
        AlarmChecker& checker = rung.checker;
        const QList<ShownAlarm>& shown = rung.shown;
        QCOMPARE(shown.size(), 1);

        StoreRefusal refused(store, refusal);
        QVERIFY(refused.ok);
        snooze(checker, shown.last(), 300);
        pass(checker, 300);
        QCOMPARE(shown.size(), 2);
        checker.keepUnanswered();
        checker.nextActiveAlarm(true);
        pass(checker, 320);
        pass(checker, 340);
        QCOMPARE(shown.size(), 2);

        QVERIFY(refused.end());
        pass(checker, 360);
        QCOMPARE(store.alarmColumn(rung.alarm, "alarm_time").toString(), QString("2026-12-14 09:05:00.000"));
        pass(checker, 380);
        QCOMPARE(shown.size(), 2);
        QVERIFY(checker.queuedTodoIds().isEmpty());
    }

    void shouldTellWhatStandsInTheStoresPlaceOnce_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("a pipe") << true;
        QTest::newRow("a folder") << false;
    }

    void shouldTellWhatStandsInTheStoresPlaceOnce()
    {
        QFETCH(bool, pipe);
        const QString path = Tavix::Paths::databaseFile();
        QVERIFY(QDir().mkpath(Tavix::Paths::userDataDir()));
        if (pipe)
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkdir(path));
        LogCapture log;
        {
            AlarmChecker checker;
            for (int second = 0; second <= 60; second += 20)
                pass(checker, second);
            QCOMPARE(log.plainLines().filter("is not opened").size(), 1);
            QCOMPARE(log.plainLines().filter("alarms wait until it can").size(), 1);

            QVERIFY(pipe ? QFile::remove(path) : QDir().rmdir(path));
            pass(checker, 80);
            pass(checker, 100);
            QVERIFY(QFileInfo(path).isFile());
        }
        QCOMPARE(log.plainLines().filter("is not opened").size(), 1);
        QCOMPARE(log.plainLines().filter("Tavix's alarms ring again").size(), 1);
    }
};

QTEST_MAIN(KeptAnswerTest)
#include "keptanswertest.moc"
