/*
 * Exercises the crash handler from both sides. Frame printing is called directly with invented
 * addresses and its text read back from a temporary file. A real fault ends the process it happens
 * in, so that part runs in a child program, one run per mode. Each child gets its own temporary
 * home, and once it has ended its exit code, its standard error and the rows left in its SQLite
 * store are compared with the expected outcome.
 */
#include "CrashHandler.h"
#include "TavixLog.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QVector>
#include <QTest>

namespace {

// What writeFrames() writes for count made-up return addresses.
QStringList writtenFrames(int count)
{
    QVector<void*> addresses;
    for (int i = 0; i < count; ++i)
        addresses.append(reinterpret_cast<void*>(quintptr(0x400000 + i)));
    QTemporaryFile file;
    if (!file.open())
        return {};
    CrashHandler::writeFrames(file.handle(), addresses.constData(), count);
    // Writing through the descriptor leaves the offset at the end, so without this rewind there
    // would be nothing to read.
    file.seek(0);
    return QString::fromLatin1(file.readAll()).split('\n');
}

// Rows of the task database in home with the given note.
int tasksWithNote(const QString& home, const QString& note)
{
    // Stays -1 if the open or the query fails, so a failure matches neither the 0 nor the 1 the
    // caller expects.
    int count = -1;
    {
        // The inner scope destroys the connection and the query before removeDatabase(), which
        // warns about a connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(home + QStringLiteral("/.tavix/tavix_db.sqlite"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE note = ?"));
            query.addBindValue(note);
            if (query.exec() && query.next())
                count = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return count;
}

} // namespace

class CrashHandlerTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldPrintAtMostFifteenFrames_data()
    {
        QTest::addColumn<int>("collected");
        QTest::addColumn<int>("printed");
        QTest::newRow("deep stack") << 40 << 15;
        QTest::newRow("exactly fifteen") << 15 << 15;
        QTest::newRow("shallow stack") << 3 << 3;
        QTest::newRow("no symbols") << 0 << 0;
    }

    void shouldPrintAtMostFifteenFrames()
    {
        QFETCH(int, collected);
        QFETCH(int, printed);
        const QStringList lines = writtenFrames(collected);
        // One quoted string: "[", the frames, "]" and the closing quote, then the empty rest
        // after the last line break.
        QCOMPARE(lines.size(), printed + 4);
        QCOMPARE(lines.first(), QStringLiteral("\"["));
        for (int i = 0; i < printed; ++i) {
            // Frame 10, for example, must start with "10: " and end with "[0x40000a]"; whatever
            // stands between them is not checked.
            const QString address = QStringLiteral("[0x%1]").arg(0x400000 + i, 0, 16);
            QVERIFY2(lines.at(i + 1).startsWith(QStringLiteral("%1: ").arg(i)) && lines.at(i + 1).endsWith(address),
                     qPrintable(lines.at(i + 1)));
        }
        QCOMPARE(lines.at(printed + 1), QStringLiteral("]"));
        QCOMPARE(lines.at(printed + 2), QStringLiteral("\""));
        QVERIFY(lines.last().isEmpty());
    }

    void shouldWriteThePendingEditAndExitWith255_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("timedOut");
        QTest::newRow("fault on the GUI thread") << "gui" << true << false;
        // The child's message handler blocks forever here, yet the same log lines are expected, so
        // the crash path must not depend on it returning.
        QTest::newRow("fault while the logger cannot return") << "logstuck" << true << false;
        QTest::newRow("fault on a worker while another thread holds the store")
            << "worker" << true << false;
        QTest::newRow("fault on a worker that holds the store") << "workerlocked" << true << false;
        QTest::newRow("store held for good: the watchdog ends it") << "stuck" << false << true;
        // With no store there is nothing to write; the test then checks that no database file
        // appeared, and does not use the written column.
        QTest::newRow("fault before the store exists") << "nopool" << false << false;
    }

    void shouldWriteThePendingEditAndExitWith255()
    {
        QFETCH(QString, mode);
        QFETCH(bool, written);
        QFETCH(bool, timedOut);
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child's store must land under the temporary directory, where tasksWithNote() looks
        // for it.
        environment.insert(QStringLiteral("HOME"), home.path());

        QProcess child;
        child.setProcessEnvironment(environment);
        // The second argument sets the watchdog to one second, so the stuck mode ends well within
        // the 30 second wait below.
        child.start(QStringLiteral(CRASH_CHILD), {mode, QStringLiteral("1")});
        QVERIFY(child.waitForFinished(30000));
        const QString log = QString::fromLocal8Bit(child.readAllStandardError());

        // A child killed by the signal itself would report CrashExit, so the handler has to end
        // the process through an exit.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 255);
        const auto tagged = [](const char* level, Tavix::LogColour colour, const char* text) {
            return QString::fromLatin1(Tavix::levelTag(level, colour) + ' ' + text);
        };
        QVERIFY2(log.startsWith(tagged("ERROR", Tavix::LogColour::Red, "Critical system error (Segmentation Fault)\n")),
                 qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("\"[\n0: ")), qPrintable(log));
        // Numbering starts at 0, so a line numbered 15 would be a sixteenth frame.
        QVERIFY(!log.contains(QStringLiteral("\n15: ")));
        QCOMPARE(log.contains(tagged("INFO", Tavix::LogColour::Blue, "Exiting...")), !timedOut);
        QCOMPARE(log.contains(QStringLiteral("Writing the task store after the crash took too long")), timedOut);
        if (mode == QLatin1String("nopool"))
            QVERIFY2(!QFile::exists(home.filePath(".tavix/tavix_db.sqlite")), "the handler opened a store");
        else
            QCOMPARE(tasksWithNote(home.path(), QStringLiteral("pending edit")), written ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(CrashHandlerTest)
#include "crashhandlertest.moc"
