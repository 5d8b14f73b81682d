#include "RecordFixture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <signal.h>

// A writer killed at random moments leaves a sound file holding every edit whose write
// had returned.
class PoolCrashTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldKeepEveryWrittenEditWhenKilledAtRandom()
    {
        RecordDatabase db(QStringLiteral("crash"));
        const QString path = db.connector.databasePath();
        QRandomGenerator random(20110316);
        int written = 0;

        for (int round = 1; round <= 20; ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::SeparateChannels);
            child.start(QStringLiteral(POOL_CRASH_CHILD), {path, QString::number(round)});
            // A loaded machine can take a minute to start a program.
            QVERIFY2(child.waitForStarted(60000), "writer did not start");
            QByteArray output;
            while (!output.contains("started\n")) {
                QVERIFY2(child.waitForReadyRead(60000), "writer did not load the database");
                output += child.readAllStandardOutput();
            }
            QTest::qSleep(int(random.bounded(10, 150)));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(60000));
            output += child.readAllStandardOutput();

            // Only complete lines count: the last may have been cut by the kill.
            int synced = 0;
            const QList<QByteArray> lines = output.split('\n');
            for (int i = 0; i + 1 < lines.size(); ++i) {
                if (lines.at(i).startsWith("synced "))
                    synced = lines.at(i).mid(7).toInt();
            }

            QCOMPARE(db.cell(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            const int present = db.count(QStringLiteral("TODO_PROJECT"),
                QStringLiteral("note GLOB 'r%1-*' AND CAST(substr(note, %2) AS INTEGER) <= %3")
                    .arg(round).arg(QString::number(round).size() + 3).arg(synced));
            written += synced;
            // Every third write also deletes a task. The write after the last reported one
            // may have reached the file before the kill cut its report, deletion and all.
            const int deleted = (synced + 1) / 3;
            // Every written task is there unless a later write deleted it on purpose.
            QVERIFY2(present >= synced - deleted && present <= synced,
                     qPrintable(QStringLiteral("round %1: %2 of %3 written tasks").arg(round).arg(present).arg(synced)));
            if (synced > 0) {
                QVERIFY(db.cell(QStringLiteral("SELECT status FROM TODO_PROJECT WHERE note='counter'")).toInt()
                        >= round * 100000 + synced);
            }
        }
        // The kills must have fallen among writes, not only before the first.
        QVERIFY(written > 20);
        qInfo("%d writes survived 20 kills", written);
    }
};

QTEST_GUILESS_MAIN(PoolCrashTest)
#include "poolcrashtest.moc"
