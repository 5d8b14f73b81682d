/*
 * Prepares the user's store file in a given state, runs a child program on it in a process of its
 * own, and judges the child by its exit status, its error output and the file it leaves. Each data
 * row pairs the file's bytes and a kind of lock with the expected exit code and, for a failure,
 * the reason to be logged.
 */
#include "Paths.h"
#include "StoreFileFixture.h"

#include <QProcess>
#include <QTest>

#include <memory>

// A program opening the user's task store as another program, a crash or a broken disk
// left it: it never aborts, fails with a clear report where it cannot use the file, and
// then leaves the file's bytes exactly as they were.
class StoreFileTest : public QObject
{
    Q_OBJECT

private:
    // Cast to int in the data table and read back as int, which spares registering the enum with
    // Qt's type system.
    enum Lock { NoLock, ReleasedWhileWaiting, HeldThroughout };

private slots:
    // Runs before each data row, so no row starts with the store that the previous one left.
    void init() { QFile::remove(Tavix::Paths::databaseFile()); }

    void shouldOpenUserStoreOrFailWithoutTouchingIt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("lock");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reason");

        const QByteArray sound = StoreFiles::soundDatabase(2000);
        QTest::newRow("garbage bytes") << StoreFiles::garbage(16384) << int(NoLock) << 1
                                       << QStringLiteral("is damaged or is not a database");
        QTest::newRow("truncated database") << sound.left(sound.size() / 2) << int(NoLock) << 1
                                            << QStringLiteral("is damaged or is not a database");
        // Unlike the two rows above, this damage is reported as a failed read and not as a file
        // that is no database.
        QTest::newRow("damaged task table") << StoreFiles::databaseWithDamagedTasks(2000) << int(NoLock) << 1
                                            << QStringLiteral("could not be read");
        QTest::newRow("locked beyond the limit") << sound << int(HeldThroughout) << 1
                                                 << QStringLiteral("stayed locked by another program");
        // The reason stays empty for exit code 0, because the test returns before it looks at the
        // reason.
        QTest::newRow("locked, then released") << sound << int(ReleasedWhileWaiting) << 0 << QString();
        QTest::newRow("empty file") << QByteArray() << int(NoLock) << 0 << QString();
    }

    void shouldOpenUserStoreOrFailWithoutTouchingIt()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, lock);
        QFETCH(int, exitCode);
        QFETCH(QString, reason);
        const QString path = Tavix::Paths::databaseFile();
        QVERIFY(StoreFiles::write(path, bytes));

        std::unique_ptr<StoreFiles::ExclusiveLock> held;
        if (lock != NoLock) {
            held = std::make_unique<StoreFiles::ExclusiveLock>(path);
            QVERIFY(held->held());
        }

        QProcess child;
        // waitForReadyRead wakes only for the current read channel, and the awaited messages come
        // on standard error.
        child.setReadChannel(QProcess::StandardError);
        // Held throughout: the child gives up after its first wait for the lock.
        child.start(QStringLiteral(STORE_FILE_CHILD),
                    lock == HeldThroughout ? QStringList{QStringLiteral("500")} : QStringList());
        QVERIFY2(child.waitForStarted(60000), "the child did not start");
        QByteArray log;
        if (lock == ReleasedWhileWaiting) {
            // The message may arrive in pieces, so the output is gathered until it is complete.
            // Releasing the lock only then makes sure that the child really met it.
            while (!log.contains("is locked by another program; waiting")) {
                QVERIFY2(child.waitForReadyRead(60000), log.constData());
                log += child.readAllStandardError();
            }
            held->release();
        }
        QVERIFY2(child.waitForFinished(60000), "the child did not finish");
        log += child.readAllStandardError();
        // Under HeldThroughout the lock ends only here, after the child has finished, so no part
        // of its run finds the file free.
        held.reset();

        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // Used in place of QCOMPARE so that a wrong exit code prints the child's log.
        QVERIFY2(child.exitCode() == exitCode, log.constData());
        if (exitCode == 0) {
            // Exit code 0 is only the child's own word; the count shows that exactly one task
            // reached the file.
            QCOMPARE(StoreFiles::cell(path, QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE note='written by the child'")).toInt(), 1);
            return;
        }
        QCOMPARE(StoreFiles::read(path), bytes);
        QVERIFY2(log.contains("The task store cannot start."), log.constData());
        QVERIFY2(log.contains(reason.toUtf8()), log.constData());
        QVERIFY2(log.contains(path.toUtf8()), log.constData());
    }
};

QTEST_GUILESS_MAIN(StoreFileTest)
#include "storefiletest.moc"
