// The service on a full disk: the user's data folder is a small file system of its own,
// filled to the last byte while an alarm rings. The snooze that the store refuses still
// rings at its time, the state file keeps its previous content, and both are stored once
// there is room again.
#include "CheckerPasses.h"
#include "LogCapture.h"
#include "ServiceFixture.h"
#include "SmallDisk.h"

#include <QTest>

#include <memory>

namespace {

const QDateTime FirstPass(QDate(2026, 12, 14), QTime(9, 0, 0), Qt::UTC);

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class AlarmFullDiskTest : public QObject
{
    Q_OBJECT

private:
    QString m_folder;
    std::unique_ptr<SmallDisk> m_disk;

    static void pass(AlarmChecker& checker, int secondsAfterFirst)
    {
        passAt(checker, FirstPass.addSecs(secondsAfterFirst));
    }

    // Answers the alarm shown with Later, to the given instant.
    static void snooze(AlarmChecker& checker, const ShownAlarm& shown, int secondsAfterFirst)
    {
        snoozeShown(checker, shown, FirstPass.addSecs(secondsAfterFirst));
    }

private slots:
    void initTestCase()
    {
        m_folder = Tavix::Paths::userDataDir();
        QVERIFY(QDir().mkpath(m_folder));
        m_disk = std::make_unique<SmallDisk>(m_folder, QStringLiteral("1m"));
        if (!m_disk->mounted())
            QSKIP("a small file system of its own takes root (mount)");
    }

    void cleanupTestCase() { m_disk.reset(); }

    void shouldRingARefusedSnoozeAndStoreItOnceThereIsRoom()
    {
        CommandSink sink;
        ServiceStore store;
        const int task = store.addTask("Water the plants");
        const int alarm = store.addAlarm(task, FirstPass, true, 300);
        const QString state = Tavix::Paths::daemonStateFile();
        const QString filler = m_folder + QStringLiteral("/filler");

        AlarmChecker checker;
        QList<ShownAlarm> shown;
        recordShown(checker, this, &shown);
        pass(checker, 0);
        QCOMPARE(shown.size(), 1);
        const QByteArray previousState = fileBytes(state);
        QVERIFY(previousState.contains("\"pending\":[" + QByteArray::number(task) + "]"));

        QVERIFY(m_disk->fill(QStringLiteral("filler")));
        LogCapture log;
        snooze(checker, shown.last(), 300);
        // The store refused it: the row still holds the time shown, the state is whole.
        QCOMPARE(store.alarmColumn(alarm, "alarm_time").toString(), QString("2026-12-14 09:00:00.000"));
        QCOMPARE(fileBytes(state), previousState);
        QCOMPARE(log.plainLines().filter("is kept by the service until the store takes it").size(), 1);
        QCOMPARE(log.plainLines().filter("Cannot write the file " + state).size(), 1);
        // Offered again soon, and the snooze is the next alarm.
        QVERIFY(checker.sleepMs() >= 0 && checker.sleepMs() <= AlarmChecker::PassIntervalMs);

        pass(checker, 60);
        QCOMPARE(shown.size(), 1);
        pass(checker, 300);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().alarm->alarm_id, alarm);
        snooze(checker, shown.last(), 600);
        pass(checker, 330);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(fileBytes(state), previousState);
        QCOMPARE(log.plainLines().filter("Cannot write the file " + state).size(), 1);

        // Room again: the next pass stores the snooze and the state.
        QVERIFY(QFile::remove(filler));
        pass(checker, 360);
        QCOMPARE(store.alarmColumn(alarm, "alarm_time").toString(), QString("2026-12-14 09:10:00.000"));
        QVERIFY2(fileBytes(state).contains("\"handledUntil\":\"2026-12-14 09:06:00.000\""), fileBytes(state));
        QVERIFY(!log.plainLines().filter("is stored").isEmpty());
        pass(checker, 600);
        QCOMPARE(shown.size(), 3);
    }
};

QTEST_MAIN(AlarmFullDiskTest)
#include "alarmfulldisktest.moc"
