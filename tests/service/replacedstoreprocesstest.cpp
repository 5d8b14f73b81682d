// A changed copy of the store renamed over it while the installed Tavix and service run on
// a private X server and bus: in the middle of a clean-up of thousands of tasks (the old
// file's journal beside it), and over a store that another program keeps in WAL mode with
// a log, after Tavix wrote into that log. The new file stays sound and holds its own rows
// only, the clean-up stops and says so, and the alarm that rings is the new file's, by its
// title.
#include "AlarmRoad.h"
#include "DateText.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "StoreProbe.h"
#include "StoredAlarm.h"
#include "TavixDesktop.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int Timeout = TavixDesktop::Timeout;
const QDateTime Start(QDate(2027, 1, 7), QTime(9, 0), Qt::UTC);
// The new file's alarm falls due this long after the copy is made: after the swap, and
// after the follow that waits for another program.
const int DueSecs = 30;
const int DoneTasks = 8000;
const char* const NewTitle = "Ring from the new file";
// Tavix's words when it holds off a follow, and the service's.
const char* const FollowWaits = "once nothing of the former one can reach it";
const char* const TavixFollowed = "was replaced by another file; the changes are written into the new one";
const char* const ServiceFollowed = "the alarm checker follows the new one";
// Tavix's keeper, when it runs a service of its own.
const char* const KeeperStarts = "The background service does not run; Tavix starts it.";

// Where the steps tap: the home's Things tile, the Yes of a box of the program's own
// (from its bottom right), Save in the task editor.
const QPoint ThingsTile(445, 78);
const QPoint YesFromBottomRight(143, 38);
const QPoint SaveButton(280, 384);
// The task list's menu and the entry that opens its clean-up, and the clean-up's rules,
// "Delete all tasks in database" last.
const int ListMenuEntries = 8;
const int CleanupEntry = 6;
const int CleanupRules = 5;

// Runs the statements on a connection of its own, in one transaction; false at the first
// that fails.
bool execute(const QString& path, const QStringList& statements)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        ok = db.open() && db.transaction();
        QSqlQuery query(db);
        for (const QString& statement : statements) {
            if (ok && !query.exec(statement)) {
                qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
                ok = false;
            }
        }
        query.finish();
        ok = ok && db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    return ok;
}

// Every row of every table of the store, each table told by its count and a hash of its
// rows in the order of their ids: two files compare equal where they hold the same rows.
QString rowsOf(const QString& path)
{
    QString text;
    for (const char* table : {"TODO_PROJECT", "ALARM", "FIELD", "BINARY", "FIELD_TYPE", "RECURRENCE"}) {
        const QList<QVariantMap> rows =
            StoreProbe::rows(path, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const QVariantMap& row : rows) {
            for (const QVariant& value : row)
                hash.addData(value.toString().toUtf8() + '\x1f');
            hash.addData("\x1e", 1);
        }
        text += QStringLiteral("%1: %2 rows %3\n")
                    .arg(QLatin1String(table))
                    .arg(rows.size())
                    .arg(QString::fromLatin1(hash.result().toHex().left(12)));
    }
    return text;
}

QString integrityOf(const QString& path)
{
    return StoreProbe::cell(path, QStringLiteral("PRAGMA integrity_check")).toString();
}

bool exists(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// The installed alarm window program behind a script that first keeps each line the
// service tells it, as the program's own tests keep what their stand-ins are told: the
// title of an alarm that rings is the last word of its "alarm" line. The window shows and
// answers as ever.
class ToldAlarmWindow
{
public:
    bool install(const InstalledPrograms& programs)
    {
        const QDir lib(programs.shareDir() + QStringLiteral("/tavix/lib"));
        m_told = lib.filePath(QStringLiteral("told.txt"));
        const QString program = lib.filePath(QStringLiteral("tavix-alarmwindow"));
        if (!QFile::rename(program, program + QStringLiteral("-shown")))
            return false;
        const QByteArray script = "#!/bin/sh\n"
                                  "here=$(dirname \"$0\")\n"
                                  "tee -a \"$here/told.txt\" | \"$here/tavix-alarmwindow-shown\"\n";
        QFile file(program);
        return file.open(QIODevice::WriteOnly) && file.write(script) == script.size()
               && file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }

    void forget() const { QFile::remove(m_told); }

    // The titles of the alarms the window was told to show, in their order.
    QStringList titles() const
    {
        QFile file(m_told);
        QStringList titles;
        if (!file.open(QIODevice::ReadOnly))
            return titles;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.first() == "alarm" && words.size() == 6)
                titles << QString::fromUtf8(QByteArray::fromPercentEncoding(words.last()));
        }
        return titles;
    }

private:
    QString m_told;
};

// The service and Tavix of one user, started on a clock that starts at Start when the
// service does; ended at the close, Tavix before the service.
class Programs
{
public:
    Programs(const AlarmRoad& road, const ProgramUser& user)
        : m_road(road)
        , m_user(user)
    {
    }

    bool start()
    {
        m_clock.start();
        m_service.start(m_road.desktop().programs().program(QStringLiteral("TavixDaemon")), environment());
        return m_service.waitFor(QStringLiteral("TavixDaemon is running."), Timeout)
               && m_road.desktop().startTavix(m_tavix, environment());
    }

    QDateTime now() const { return Start.addMSecs(m_clock.elapsed()); }
    ProgramRun& tavix() { return m_tavix; }
    ProgramRun& service() { return m_service; }
    QString logs()
    {
        return QStringLiteral("--- Tavix\n%1\n--- TavixDaemon\n%2")
            .arg(m_tavix.log().right(3000), m_service.log().right(3000));
    }

    // Answers the boxes with these titles once each has shown, by their default buttons,
    // and every "Warning!" box on the way (the one of the followed store may come over
    // another box or under it); with none, the "Warning!" boxes that show now. False when
    // one does not show, or a box stays.
    bool answerBoxes(const QStringList& required = QStringList()) const
    {
        const XDriver& x = m_road.desktop().x();
        QStringList titles = required;
        if (!titles.contains(QStringLiteral("Warning!")))
            titles << QStringLiteral("Warning!");
        QStringList unseen = required;
        QDeadlineTimer deadline(Timeout);
        for (;;) {
            QStringList shown;
            for (const QString& title : qAsConst(titles)) {
                const QString id = x.waitForWindow(title, 0);
                if (!id.isEmpty()) {
                    shown << id;
                    unseen.removeAll(title);
                }
            }
            if (shown.isEmpty() && unseen.isEmpty())
                return true;
            if (deadline.hasExpired())
                return false;
            // Only the box on top takes the key; the one under it is answered next.
            for (const QString& id : qAsConst(shown)) {
                x.xdotool({"windowfocus", "--sync", id});
                x.xdotool({"key", "Return"});
            }
            QTest::qWait(shown.isEmpty() ? 100 : 500);
        }
    }

    // Tavix first, after the boxes it shows, and then the service: Tavix's keeper runs a
    // service that is gone again at once, and that one would ring the alarm still shown and
    // answer it on its own when nobody does. Tavix ends on SIGTERM, which writes the store
    // as its Exit does: the alarm window over its home would take the taps on the menu.
    bool end()
    {
        if (!answerBoxes() || m_tavix.terminate(Timeout) < 0 || m_tavix.process.exitCode() != 0)
            return false;
        return m_service.terminate(Timeout) >= 0;
    }

private:
    QProcessEnvironment environment() const { return m_road.environment(m_user, now(), true); }

    const AlarmRoad& m_road;
    const ProgramUser& m_user;
    QElapsedTimer m_clock;
    ProgramRun m_service;
    ProgramRun m_tavix;
};

// A store of one task with an alarm far ahead (id 1) and the done tasks after it, each with
// a field and an alarm, written in a few statements.
bool writeDoneTasks(const QString& path, int count)
{
    StoredAlarm::write(path, Start, {{QStringLiteral("Far ahead"), Start.addSecs(7200), 300}});
    const QString made = Tavix::DateText::format(Start.addDays(-1));
    const QString ahead = Tavix::DateText::format(Start.addDays(1));
    return execute(path, {
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO TODO_PROJECT (todo_id, start_date, end_date, time_zone, last_mod_date, "
                       "creation_date, status, is_done, note, format_string, is_deleted, recurrence_id, is_sample) "
                       "SELECT i, '%2', '%2', '+00:00', '%2', '%2', 0, 1, 'Done ' || i, 'Done ' || i, 0, -1, 0 FROM n")
            .arg(count + 1)
            .arg(made),
        QStringLiteral("INSERT INTO FIELD (todo_id, field_type_id, last_mod_date, value, db_id, contact_id, "
                       "is_deleted) SELECT todo_id, 0, last_mod_date, 'Call ' || todo_id, '', '', 0 "
                       "FROM TODO_PROJECT WHERE is_done = 1"),
        QStringLiteral("INSERT INTO ALARM (todo_id, last_mod_date, alarm_time, is_active, snooze, snooze_interval, "
                       "is_deleted) SELECT todo_id, last_mod_date, '%1', 1, 0, 300, 0 "
                       "FROM TODO_PROJECT WHERE is_done = 1")
            .arg(ahead),
    });
}

// Makes the copy a store of its own: task 1 gets another title and its alarm falls due at
// due, the tasks from 2 to lastEdited are edited, those up to lastDeleted deleted with their
// rows, and one is added.
bool changeCopy(const QString& path, const QDateTime& due, int lastEdited, int lastDeleted)
{
    return execute(path, {
        QStringLiteral("UPDATE TODO_PROJECT SET note = '%1', format_string = '%1' WHERE todo_id = 1").arg(NewTitle),
        QStringLiteral("UPDATE ALARM SET alarm_time = '%1', is_active = 1 WHERE todo_id = 1")
            .arg(Tavix::DateText::format(due)),
        QStringLiteral("UPDATE TODO_PROJECT SET note = 'Theirs ' || todo_id, format_string = 'Theirs ' || todo_id, "
                       "is_done = 0 WHERE todo_id BETWEEN 2 AND %1")
            .arg(lastEdited),
        QStringLiteral("DELETE FROM FIELD WHERE todo_id BETWEEN %1 AND %2").arg(lastEdited + 1).arg(lastDeleted),
        QStringLiteral("DELETE FROM ALARM WHERE todo_id BETWEEN %1 AND %2").arg(lastEdited + 1).arg(lastDeleted),
        QStringLiteral("DELETE FROM TODO_PROJECT WHERE todo_id BETWEEN %1 AND %2").arg(lastEdited + 1).arg(lastDeleted),
        QStringLiteral("INSERT INTO TODO_PROJECT (start_date, end_date, time_zone, last_mod_date, creation_date, note, "
                       "format_string) VALUES ('%1', '%1', '+00:00', '%1', '%1', 'Only theirs', 'Only theirs')")
            .arg(Tavix::DateText::format(Start)),
    });
}

int taskCount(const QString& path)
{
    return StoreProbe::cell(path, QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT")).toInt();
}

} // namespace

class ReplacedStoreProcessTest : public QObject
{
    Q_OBJECT

    AlarmRoad road;
    ToldAlarmWindow window;

    const XDriver& x() const { return road.desktop().x(); }

    // The new window that a tap on a point of a window opens, tapped again while none
    // shows; empty when none does.
    QString tapForWindow(const QString& window, const QPoint& point, const QString& title) const
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            x().click(window, point);
            const QString opened = x().waitForWindow(title, TavixDesktop::TapTimeout);
            if (!opened.isEmpty())
                return opened;
        }
        return QString();
    }

    // Home → Things → the list's menu → its clean-up → "Delete all tasks in database": the
    // confirmation box, or empty.
    QString askForCleanUp() const
    {
        const QString list = tapForWindow(road.desktop().home(), ThingsTile, QStringLiteral("Tasks .*"));
        if (list.isEmpty())
            return QString();
        QString rules;
        for (int attempt = 0; attempt < 5 && rules.isEmpty(); ++attempt) {
            const QStringList before = x().shownWindows();
            road.desktop().tapTitle();
            if (!x().waitForAnotherWindow(before, TavixDesktop::TapTimeout))
                continue;
            QString menu;
            for (const QString& id : x().shownWindows()) {
                if (!before.contains(id))
                    menu = id;
            }
            road.desktop().stillSpot(menu, QPoint(100, 30), QImage(), Timeout);
            const int row = (x().geometry(menu).height() - 2) / ListMenuEntries;
            x().click(menu, QPoint(100, 1 + row * CleanupEntry + row / 2));
            rules = x().waitForWindow(QStringLiteral("Select cleanup type"), TavixDesktop::TapTimeout);
        }
        if (rules.isEmpty())
            return QString();
        const int row = x().geometry(rules).height() / CleanupRules;
        road.desktop().stillSpot(rules, QPoint(400, row / 2), QImage(), Timeout);
        return tapForWindow(rules, QPoint(400, row * (CleanupRules - 1) + row / 2),
                            QStringLiteral("Task cleanup confirmation"));
    }

    // Taps Yes on the box and waits for the first write of what it started, its journal
    // beside the store, while the write goes on: the moment of the swap. False when no
    // journal shows.
    bool confirmUntilJournal(const QString& box, const QString& store) const
    {
        const QRect where = x().geometry(box);
        const QPoint inBox(where.width() - YesFromBottomRight.x(), where.height() - YesFromBottomRight.y());
        road.desktop().stillSpot(box, inBox, QImage(), Timeout);
        const QPoint yes(where.right() - YesFromBottomRight.x(), where.bottom() - YesFromBottomRight.y());
        const QString journal = store + QStringLiteral("-journal");
        QElapsedTimer waited;
        waited.start();
        // The tap goes out on its own: waiting for the tool to end could miss the first batch.
        QProcess tap;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), road.desktop().display());
        tap.setProcessEnvironment(environment);
        tap.setProgram(QStringLiteral("xdotool"));
        tap.setArguments({"mousemove", QString::number(yes.x()), QString::number(yes.y()), "click", "1"});
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!tap.startDetached())
                return false;
            // Looked at often: the first batch holds the store for a fraction of a second.
            while (waited.elapsed() < qint64(attempt + 1) * TavixDesktop::TapTimeout) {
                if (exists(journal))
                    return true;
                ::usleep(300);
            }
            if (!x().shownWindows().contains(box))
                return false;
        }
        return false;
    }

    // The new file's alarm rings by its title, and the file is sound with the rows it came
    // with, while the programs run and after they ended.
    void checkNewFile(Programs& programs, const QString& store, const QString& copyRows) const
    {
        QVERIFY2(!x().waitForWindow(QStringLiteral("Tavix Alarm"), DueSecs * 1000 + Timeout).isEmpty(),
                 qPrintable(programs.logs()));
        QTRY_COMPARE_WITH_TIMEOUT(window.titles(), QStringList{NewTitle}, Timeout);
        QCOMPARE(integrityOf(store), QStringLiteral("ok"));
        QCOMPARE(rowsOf(store), copyRows);

        QVERIFY2(programs.end(), qPrintable(programs.logs()));
        // No second service rang the alarm again on the way out.
        QVERIFY2(!programs.tavix().log().contains(QLatin1String(KeeperStarts)), qPrintable(programs.logs()));
        QCOMPARE(integrityOf(store), QStringLiteral("ok"));
        QCOMPARE(rowsOf(store), copyRows);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(road.start(), qPrintable(road.errorText()));
        QVERIFY(window.install(road.desktop().programs()));
    }

    void init() { window.forget(); }

    // "Delete all tasks in database" of 8,000 done tasks, each with a field and an alarm,
    // and a changed copy renamed over the store while the clean-up's first batch is being
    // written: the clean-up stops and says so, the new file keeps every row of its own, and
    // its alarm rings.
    void shouldKeepTheNewFileWholeWhenItReplacesTheStoreDuringACleanUp()
    {
        ProgramUser user;
        QVERIFY(writeDoneTasks(user.store(), DoneTasks));
        const QString copy = user.filePath(QStringLiteral("home/.tavix/copy.sqlite"));
        QVERIFY(QFile::copy(user.store(), copy));
        Programs programs(road, user);
        QVERIFY2(programs.start(), qPrintable(programs.logs()));

        const QString box = askForCleanUp();
        QVERIFY2(!box.isEmpty(), qPrintable(programs.logs()));
        QVERIFY(changeCopy(copy, programs.now().addSecs(DueSecs), 40, 60));
        const QString copyRows = rowsOf(copy);
        const int copyTasks = taskCount(copy);
        QVERIFY2(confirmUntilJournal(box, user.store()), qPrintable(programs.logs()));
        QCOMPARE(std::rename(qPrintable(copy), qPrintable(user.store())), 0);

        // The clean-up tells that it stopped; the follow, that the store was replaced.
        QVERIFY2(programs.answerBoxes({QStringLiteral("Clean-up stopped"), QStringLiteral("Warning!")}),
                 qPrintable(programs.logs()));
        QVERIFY2(programs.tavix().log().contains(QLatin1String("The task store was replaced during a clean-up")),
                 qPrintable(programs.logs()));
        QVERIFY2(programs.tavix().waitFor(QLatin1String(TavixFollowed), Timeout), qPrintable(programs.logs()));
        QVERIFY2(programs.service().waitFor(QLatin1String(ServiceFollowed), Timeout), qPrintable(programs.logs()));
        // Back on the home, Tavix shows the new file.
        road.desktop().tapBack();
        QVERIFY2(programs.tavix().waitFor(QStringLiteral("Loaded the replaced task store: %1 tasks").arg(copyTasks),
                                          Timeout),
                 qPrintable(programs.logs()));
        checkNewFile(programs, user.store(), copyRows);
    }

    // Another program puts the store in WAL mode and keeps it open with a log; Tavix saves
    // a task into that log; a changed copy in rollback mode is renamed over the store, and
    // the other program ends later. Until then both programs wait; then they open the new
    // file, whose alarm rings by its own title, and the former log never reaches it: not
    // while they run, not after they end.
    void shouldReadNothingOfTheFormerLogIntoAFileThatReplacesAWalStore()
    {
        ProgramUser user;
        StoredAlarm::write(user.store(), Start,
                           {{QStringLiteral("Old 1"), Start.addSecs(7200), 300},
                            {QStringLiteral("Old 2"), Start.addSecs(7200), 300},
                            {QStringLiteral("Old 3"), Start.addSecs(7200), 300}});
        const QString copy = user.filePath(QStringLiteral("home/.tavix/copy.sqlite"));
        QVERIFY(QFile::copy(user.store(), copy));
        const QString log = user.store() + QStringLiteral("-wal");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(user.store());
            QVERIFY(other.open());
            QSqlQuery query(other);
            QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && query.next());
            QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
            QVERIFY(query.exec(QStringLiteral("UPDATE TODO_PROJECT SET note = 'Old 3 again', format_string = "
                                              "'Old 3 again' WHERE todo_id = 3")));
            QVERIFY(exists(log));

            Programs programs(road, user);
            QVERIFY2(programs.start(), qPrintable(programs.logs()));
            const QString editor =
                road.desktop().startNewTask(TavixDesktop::NewTaskRoad::Simple, QStringLiteral("Task Editor"));
            QVERIFY2(!editor.isEmpty(), qPrintable(programs.logs()));
            x().xdotool({"windowfocus", "--sync", editor});
            x().xdotool({"type", "--delay", "20", "Saved before"});
            x().click(editor, SaveButton);
            QVERIFY2(x().waitForNoWindow(QStringLiteral("Task Editor"), Timeout), qPrintable(programs.logs()));
            const auto saved = [&query] {
                return query.exec(QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE note LIKE 'Saved before%'"))
                       && query.next() && query.value(0).toInt() == 1;
            };
            QTRY_VERIFY2_WITH_TIMEOUT(saved(), qPrintable(programs.logs()), Timeout);
            query.finish();

            QVERIFY(changeCopy(copy, programs.now().addSecs(DueSecs), 2, 3));
            const QString copyRows = rowsOf(copy);
            const int copyTasks = taskCount(copy);
            QCOMPARE(std::rename(qPrintable(copy), qPrintable(user.store())), 0);
            // Nothing is opened while the former file's log stands at the path.
            QVERIFY2(programs.tavix().waitFor(QLatin1String(FollowWaits), Timeout), qPrintable(programs.logs()));
            QVERIFY2(programs.service().waitFor(QLatin1String(FollowWaits), Timeout), qPrintable(programs.logs()));
            QVERIFY(!programs.tavix().log().contains(QLatin1String(TavixFollowed)));
            QVERIFY(!programs.service().log().contains(QLatin1String(ServiceFollowed)));
            // The other program ends; then both programs open the new file.
            other.close();
            QVERIFY2(programs.tavix().waitFor(QLatin1String(TavixFollowed), Timeout), qPrintable(programs.logs()));
            QVERIFY2(programs.service().waitFor(QLatin1String(ServiceFollowed), Timeout), qPrintable(programs.logs()));
            QVERIFY2(programs.answerBoxes({QStringLiteral("Warning!")}), qPrintable(programs.logs()));
            const QString loaded = QStringLiteral("Loaded the replaced task store: %1 tasks").arg(copyTasks);
            QVERIFY2(programs.tavix().waitFor(loaded, Timeout), qPrintable(programs.logs()));
            checkNewFile(programs, user.store(), copyRows);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }
};

QTEST_GUILESS_MAIN(ReplacedStoreProcessTest)
#include "replacedstoreprocesstest.moc"
