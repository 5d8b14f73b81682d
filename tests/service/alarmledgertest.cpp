/*
 * Runs AlarmLedger's load() against real files in a temporary folder that each test has to itself,
 * so no state passes between tests. One test saves a state and puts leftovers beside it, then
 * loads through a second ledger. The other, run once per data row, loads an oversized file and
 * compares the logged line with what is then on disk.
 */
#include "AlarmLedger.h"
#include "Clock.h"
#include "LogCapture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// False when the file cannot be opened or takes fewer bytes than given; an existing file is
// overwritten.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

class AlarmLedgerTest : public QObject
{
    Q_OBJECT

private slots:
    // A run killed while it wrote its state leaves a temporary file; the next run sweeps
    // it and reads the state the last whole write left.
    void shouldSweepWhatKilledWritesLeftAtLoad()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("TavixDaemon.state");
        const QDateTime until = Tavix::Clock::currentDateTimeUtc().addSecs(-60);
        QVERIFY(AlarmLedger(path).save(until, {7}));
        // One leftover stops in the middle of its JSON, the other never got a byte; both names
        // extend the state file's own.
        QVERIFY(writeFile(path + ".Ab12Cd", "{\"vers"));
        QVERIFY(writeFile(path + ".x9Y8z7", QByteArray()));

        // A new object, so the 7 it reports can only have come from the file.
        AlarmLedger ledger(path);
        QVERIFY(ledger.load());
        QCOMPARE(ledger.pendingTodoIds(), QVector<int>{7});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"TavixDaemon.state"});
    }

    // A state too large to read is set aside; what stands in the way of that is named.
    void shouldNameWhereATooLargeStateGoes_data()
    {
        QTest::addColumn<bool>("pipeAside");
        QTest::newRow("nothing in the way") << false;
        QTest::newRow("a pipe at the aside name") << true;
    }

    void shouldNameWhereATooLargeStateGoes()
    {
        QFETCH(bool, pipeAside);
        QTemporaryDir dir;
        const QString path = dir.filePath("TavixDaemon.state");
        const QString aside = path + ".damaged";
        QVERIFY(writeFile(path, QByteArray(2 * 1024 * 1024, ' ')));
        if (pipeAside)
            QCOMPARE(::mkfifo(QFile::encodeName(aside).constData(), 0600), 0);

        // Has to exist before load(), whose message it catches.
        LogCapture log;
        AlarmLedger ledger(path);
        QVERIFY(!ledger.load());
        const QStringList damaged = log.plainLines().filter("is damaged");
        QCOMPARE(damaged.size(), 1);
        if (pipeAside) {
            QVERIFY2(damaged.first().contains("cannot be moved to " + aside + " (a named pipe is in its place)"),
                     qPrintable(damaged.first()));
            QVERIFY(!damaged.first().contains("kept as"));
            QCOMPARE(QFileInfo(path).size(), qint64(2 * 1024 * 1024));
            // A pipe is no regular file, so this fails if the state had replaced it.
            QVERIFY(!QFileInfo(aside).isFile());
        } else {
            QVERIFY2(damaged.first().contains("kept as " + aside), qPrintable(damaged.first()));
            QVERIFY(!QFile::exists(path));
            // The full 2097152 bytes have moved, not a shortened copy.
            QCOMPARE(QFileInfo(aside).size(), qint64(2 * 1024 * 1024));
        }
    }
};

QTEST_GUILESS_MAIN(AlarmLedgerTest)
#include "alarmledgertest.moc"
