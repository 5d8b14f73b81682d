// The call reminder on a fixture store: which notes a call brings up and in which turn,
// how a second caller or the end of the call changes them, and the page request that
// the main program's command server receives.
#include "CallReminder.h"
#include "Clock.h"
#include "FakeDBusService.h"
#include "LogCapture.h"
#include "ServiceFixture.h"
#include "ShowSystemNote.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <memory>

using QtMobility::QContact;

namespace {

// Text of a marker note that notesShown() sends after the notes under test and then leaves out of
// its result. The reminder's own notes begin with CallReminder::NotePrefix, so a task's note is
// not mistaken for it.
const char* const Fence = "fence";

// The full text expected for a task's note. An empty note still gives the prefix alone, which is
// how a task without a note shows up.
QString shown(const QString& note)
{
    return CallReminder::NotePrefix + note;
}

QStringList shownNotes(const QStringList& notes)
{
    QStringList texts;
    for (const QString& note : notes)
        texts.append(shown(note));
    return texts;
}

// Moves the reminder on as its timer would.
void tick(CallReminder& reminder)
{
    // Called by name, so the slot need not be public, and directly, as the reminder lives in the
    // test's thread. The name is looked up at run time: after a rename this still compiles, but
    // the call does nothing except log a warning.
    QMetaObject::invokeMethod(&reminder, "showNextTaskNotification");
}

// Picks the reminder's timer out of its children by its interval. This holds as long as no other
// child timer runs at CallReminder::NoteIntervalMs; the result is null when none does.
QTimer* noteTimer(const CallReminder& reminder)
{
    for (QTimer* timer : reminder.findChildren<QTimer*>())
        if (timer->interval() == CallReminder::NoteIntervalMs)
            return timer;
    return nullptr;
}

} // namespace

// Drives a CallReminder directly, with tick() in place of waiting for its timer, and compares the
// texts that reach a fake note service. The store outlives the single tests, so a test that alters
// more than rows must put that back itself.
class CallReminderTest : public QObject
{
    Q_OBJECT

private:
    // Made once for the whole run; init() empties it before each test and each data row.
    std::unique_ptr<ServiceStore> m_store;
    // Made anew for each test and data row, so its list of calls starts empty.
    std::unique_ptr<FakeDBusService> m_notes;

    // A task linked to the contact of that local id.
    int linkedTask(const QVariant& note, int localId = 7)
    {
        // A null variant becomes an empty string here, so the column is set to NULL afterwards: a
        // task without a note is not the same as one whose note is empty.
        const int id = m_store->addTask(note.toString());
        if (note.isNull())
            m_store->exec(QStringLiteral("UPDATE TODO_PROJECT SET note = NULL WHERE todo_id = %1").arg(id));
        m_store->addContactField(id, QStringLiteral("QCONTACTLOCALID:%1").arg(localId));
        return id;
    }

    // The notes shown since the test began, once everything sent so far has arrived.
    QStringList notesShown()
    {
        const int before = m_notes->calls().size();
        showSystemNote(QLatin1String(Fence));
        // A missing answer is returned as a text of its own. An empty list would let the tests
        // that expect no notes pass although nothing was heard from the service.
        if (!m_notes->waitForCalls(before + 1))
            return {QStringLiteral("<no answer from the note service>")};
        QStringList texts;
        for (const FakeDBusService::Call& call : m_notes->calls())
            if (call.arguments.value(0) != QLatin1String(Fence))
                texts.append(call.arguments.value(0));
        return texts;
    }

private slots:
    void initTestCase() { m_store.reset(new ServiceStore); }

    void init()
    {
        m_store->clear();
        m_notes.reset(FakeDBusService::notifications());
        QVERIFY(m_notes->start());
    }

    // Drops the service before the next init(), whose reset() would otherwise build the new one
    // while the old one still lived.
    void cleanup() { m_notes.reset(); }

    void shouldShowTheCallersNotesInTurn_data()
    {
        // Tasks by note, then after "|" how each is stored: "done", "deleted" (the task),
        // "unlinked" (its link deleted), "twice" (two fields name the caller), "other"
        // (another caller's task). "<null>" stands for a task without a note.
        QTest::addColumn<QStringList>("tasks");
        // Four notes where tasks are left: the first comes from showTasksForContact() itself, the
        // other three from the three ticks.
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("one task") << QStringList{"Call back"} << QStringList{"Call back", "Call back", "Call back",
                                                                               "Call back"};
        // The fourth note wraps round to the first task.
        QTest::newRow("three tasks") << QStringList{"A", "B", "C"} << QStringList{"A", "B", "C", "A"};
        QTest::newRow("empty note") << QStringList{"<null>"} << QStringList{"", "", "", ""};
        // A is listed once per field that names the caller, giving the turn A, A, B, so the fourth
        // note is A again.
        QTest::newRow("two fields name the caller")
            << QStringList{"A|twice", "B"} << QStringList{"A", "A", "B", "A"};
        QTest::newRow("done task") << QStringList{"A|done", "B"} << QStringList{"B", "B", "B", "B"};
        QTest::newRow("deleted task") << QStringList{"A|deleted", "B"} << QStringList{"B", "B", "B", "B"};
        QTest::newRow("deleted link") << QStringList{"A|unlinked", "B"} << QStringList{"B", "B", "B", "B"};
        QTest::newRow("another caller's task") << QStringList{"A|other", "B"} << QStringList{"B", "B", "B", "B"};
        // No task is left to tell, so nothing is shown and the timer must not start.
        QTest::newRow("nothing left") << QStringList{"A|deleted", "B|unlinked"} << QStringList{};
    }

    void shouldShowTheCallersNotesInTurn()
    {
        QFETCH(QStringList, tasks);
        QFETCH(QStringList, expected);
        for (const QString& task : qAsConst(tasks)) {
            const QString note = task.section('|', 0, 0);
            // Empty when the text has no bar, so a plain task matches none of the cases below and
            // stays as it was stored.
            const QString how = task.section('|', 1);
            const int id = linkedTask(note == QLatin1String("<null>") ? QVariant() : QVariant(note),
                                      how == QLatin1String("other") ? 8 : 7);
            if (how == QLatin1String("done"))
                m_store->exec(QStringLiteral("UPDATE TODO_PROJECT SET is_done = 1 WHERE todo_id = %1").arg(id));
            else if (how == QLatin1String("deleted"))
                m_store->exec(QStringLiteral("UPDATE TODO_PROJECT SET is_deleted = 1 WHERE todo_id = %1").arg(id));
            else if (how == QLatin1String("unlinked"))
                m_store->exec(QStringLiteral("UPDATE FIELD SET is_deleted = 1 WHERE todo_id = %1").arg(id));
            else if (how == QLatin1String("twice"))
                m_store->addContactField(id, QStringLiteral("QCONTACTLOCALID:7"));
        }

        CallReminder reminder;
        reminder.showTasksForContact(QContact(7, "Anna"));
        for (int i = 0; i < 3; ++i)
            tick(reminder);
        QCOMPARE(notesShown(), shownNotes(expected));
        // The timer has to exist even when the caller has no tasks; what depends on the list is
        // whether it runs.
        QCOMPARE(noteTimer(reminder)->isActive(), !expected.isEmpty());
    }

    // A task kept yesterday as "Call Anna Tomorrow 08:00 - 09:00" is told as it reads today.
    void shouldTellEachTasksDateAsItReadsNow()
    {
        // An hour before the task begins and on its day, so the stored "Tomorrow" has to come out
        // as "Today".
        Tavix::Clock::setFixed(QDateTime(QDate(2026, 6, 1), QTime(7, 0), Qt::UTC));
        const int id = m_store->addTask("Call Anna Tomorrow 08:00 - 09:00", "+00:00", false, "%0% %1% %-1% ");
        m_store->addField(id, 0, "Call");
        m_store->addContactField(id, QStringLiteral("QCONTACTLOCALID:7"));
        CallReminder reminder;
        reminder.showTasksForContact(QContact(7, "Anna"));
        // Let go before the comparison, because a failing QCOMPARE returns at once and would leave
        // the later tests with a fixed clock.
        Tavix::Clock::setFixed(QDateTime());
        // The space at the end is in the pattern given to addTask() but not in the stored note:
        // the text is put together anew from the pattern.
        QCOMPARE(notesShown(), shownNotes({"Call Anna Today 08:00 - 09:00 "}));
    }

    void shouldShowTheNextNoteWhenTheTimerRuns()
    {
        linkedTask("Call back");
        CallReminder reminder;
        reminder.showTasksForContact(QContact(7, "Anna"));
        QVERIFY(noteTimer(reminder) && noteTimer(reminder)->isActive());
        // No tick() here: the second note has to come from the running timer. Three intervals
        // leave room for a slow machine.
        QVERIFY(m_notes->waitForCalls(2, 3 * CallReminder::NoteIntervalMs));
        QCOMPARE(notesShown(), shownNotes({"Call back", "Call back"}));
    }

    void shouldStartOverForASecondCaller()
    {
        linkedTask("A");
        linkedTask("B");
        linkedTask("C", 8);
        CallReminder reminder;
        reminder.showTasksForContact(QContact(7, "Anna"));
        tick(reminder);
        reminder.showTasksForContact(QContact(8, "Bert"));
        tick(reminder);
        // Anna's turn stops at B. Bert's single task is shown at once and again at the tick, and
        // neither A nor B comes back.
        QCOMPARE(notesShown(), shownNotes({"A", "B", "C", "C"}));
    }

    void shouldShowNothingMoreForACallerWithoutTasks()
    {
        linkedTask("A");
        CallReminder reminder;
        reminder.showTasksForContact(QContact(7, "Anna"));
        // A caller without tasks replaces the earlier list with an empty one, so the tick that
        // follows has nothing to show.
        reminder.showTasksForContact(QContact(9, "Carl"));
        tick(reminder);
        QCOMPARE(notesShown(), shownNotes({"A"}));
        // The timer runs on, showing nothing, until the call ends.
        QVERIFY(noteTimer(reminder)->isActive());
        reminder.showTasksPageForContact(QContact(9, "Carl"));
        QVERIFY(!noteTimer(reminder)->isActive());
    }

    // On a desktop the call's tasks take turns in one note, which goes with the call or
    // when a caller without tasks follows.
    void shouldUpdateOneDesktopNoteAndWithdrawIt_data()
    {
        QTest::addColumn<bool>("callEnds");
        QTest::newRow("call ends") << true;
        QTest::newRow("caller without tasks follows") << false;
    }

    void shouldUpdateOneDesktopNoteAndWithdrawIt()
    {
        QFETCH(bool, callEnds);
        // Takes the place of the phone's note service that init() started.
        m_notes.reset(FakeDBusService::desktopNotifications());
        QVERIFY(m_notes->start());
        linkedTask("A");
        linkedTask("B");
        CallReminder reminder;
        reminder.showTasksForContact(QContact(7, "Anna"));
        for (int i = 0; i < 3; ++i)
            tick(reminder);
        if (callEnds)
            reminder.showTasksPageForContact(QContact(7, "Anna"));
        else
            reminder.showTasksForContact(QContact(9, "Carl"));
        // The withdrawal may arrive after the call that asked for it has returned, so it is waited
        // for as the last call received.
        QVERIFY(QTest::qWaitFor([&] {
            return !m_notes->calls().isEmpty() && m_notes->calls().last().member == "CloseNotification";
        }));
        // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
        QStringList bodies;
        QStringList replaced;
        for (const FakeDBusService::Call& call : m_notes->calls()) {
            if (call.member != "Notify")
                continue;
            bodies << call.arguments.at(4);
            replaced << call.arguments.at(1);
            QCOMPARE(call.arguments.at(6), QString("{category=x-dravmoor.reminder.call}"));
            // An expiry of 0 means that the note does not time out by itself, so it stays until it
            // is withdrawn.
            QCOMPARE(call.arguments.at(7), QString("0"));
        }
        QCOMPARE(bodies, shownNotes({"A", "B", "A", "B"}));
        // The first note asks for a new one with 0; the other three name id 1, which the service
        // gave it, and so replace its text. The withdrawal below names the same id.
        QCOMPARE(replaced, (QStringList{"0", "1", "1", "1"}));
        QCOMPARE(m_notes->calls().last().arguments, QStringList{"1"});
        // Nothing more is shown or withdrawn.
        const int before = m_notes->calls().size();
        tick(reminder);
        reminder.showTasksPageForContact(QContact(7, "Anna"));
        // Something that must not arrive cannot be waited for, so a late call is given a moment to
        // show itself before the count is compared.
        QTest::qWait(200);
        QCOMPARE(m_notes->calls().size(), before);
    }

    void shouldAskForTheCallersPageWhenTheCallEnds()
    {
        linkedTask("A", 42);
        CommandSink tavix;
        CallReminder reminder;
        reminder.showTasksForContact(QContact(42, "Anna"));
        reminder.showTasksPageForContact(QContact(42, "Anna"));
        QVERIFY(!noteTimer(reminder)->isActive());
        QVERIFY(QTest::qWaitFor([&] { return !tavix.messages.isEmpty(); }, 10000));
        QCOMPARE(tavix.messages, QList<QByteArray>{"OPEN_PAGE_QCONTACTLOCALID:42\r\n"});
        // 10 for "OPEN_PAGE_", 16 for "QCONTACTLOCALID:", 2 for "42" and 2 for the line end.
        QCOMPARE(tavix.messages.first().size(), 30);
        // With the call over, even a late turn of the timer must show nothing more.
        tick(reminder);
        QCOMPARE(notesShown(), shownNotes({"A"}));
    }

    void shouldStayQuietWhenTavixDoesNotListen()
    {
        linkedTask("A", 42);
        CallReminder reminder;
        reminder.showTasksForContact(QContact(42, "Anna"));
        // Started after the first note, so that it holds what the page request logs and nothing
        // from before.
        LogCapture log;
        reminder.showTasksPageForContact(QContact(42, "Anna"));
        // Gives a failed connection the chance to be reported before the log is checked.
        QCoreApplication::processEvents();
        QCOMPARE(log.lines(), QStringList());
        QVERIFY(!noteTimer(reminder)->isActive());
        // A later call still works.
        reminder.showTasksForContact(QContact(42, "Anna"));
        QCOMPARE(notesShown(), shownNotes({"A", "A"}));
    }

    void shouldSendNothingForAnUnknownCaller()
    {
        // Linked to local id 0, which is what a default QContact carries: the task would match if
        // the reminder looked it up instead of refusing the contact.
        linkedTask("A", 0);
        CommandSink tavix;
        CallReminder reminder;
        LogCapture log;
        reminder.showTasksForContact(QContact());
        reminder.showTasksPageForContact(QContact());
        QVERIFY(log.contains("Contact or query is invalid."));
        QVERIFY(log.contains("Contact is invalid."));
        QCOMPARE(notesShown(), QStringList());
        QVERIFY(tavix.messages.isEmpty());
    }

    void shouldRefuseCallsWithoutADatabase_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("damaged file") << "file";
        QTest::newRow("closed") << "closed";
    }

    void shouldRefuseCallsWithoutADatabase()
    {
        QFETCH(QString, damage);
        linkedTask("A");
        std::unique_ptr<QTemporaryDir> otherHome;
        // Kept so that the damaged case can point HOME elsewhere and the test can put it back.
        QByteArray home = qgetenv("HOME");
        if (damage == QLatin1String("file")) {
            otherHome.reset(new QTemporaryDir);
            QDir(otherHome->path()).mkpath(".tavix");
            QFile garbage(otherHome->filePath(".tavix/tavix_db.sqlite"));
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            // Not an SQLite header, so the file exists but cannot be read as a database.
            garbage.write(QByteArray(4096, 'x'));
            garbage.close();
            // Set before the reminder is made, so that it finds the damaged file and not the
            // fixture's store.
            qputenv("HOME", otherHome->path().toLocal8Bit());
        }
        CallReminder reminder;
        if (damage == QLatin1String("closed")) {
            // Shows A once while the database is still open, which is the single note expected for
            // this case at the end.
            reminder.showTasksForContact(QContact(7, "Anna"));
            reminder.closeDatabase();
            QVERIFY(!noteTimer(reminder)->isActive());
        }
        LogCapture log;
        reminder.showTasksForContact(QContact(7, "Anna"));
        tick(reminder);
        // Put back before the checks, since a failing one returns from the test and would leave
        // the later tests in the wrong home.
        qputenv("HOME", home);
        QVERIFY2(log.contains("Contact or query is invalid."), qPrintable(log.plainLines().join('\n')));
        QCOMPARE(notesShown(), damage == QLatin1String("closed") ? shownNotes({"A"}) : QStringList());
    }

    void shouldReportAFailingQuery()
    {
        linkedTask("A");
        CallReminder reminder;
        reminder.showTasksForContact(QContact(7, "Anna"));
        // Makes the reminder's query fail while the database stays open and the task stays stored.
        QVERIFY(m_store->exec("ALTER TABLE FIELD RENAME COLUMN contact_id TO contact_away"));
        LogCapture log;
        reminder.showTasksForContact(QContact(7, "Anna"));
        // Renamed back before the log is checked, as the later tests use the same store.
        QVERIFY(m_store->exec("ALTER TABLE FIELD RENAME COLUMN contact_away TO contact_id"));
        QVERIFY(log.contains("Error while loading related tasks."));
        QCOMPARE(log.plainLines().size(), 2);
        // The earlier list goes on.
        QVERIFY(noteTimer(reminder)->isActive());
        // Unlike a query that finds no tasks, a failing one leaves the list and the timer alone,
        // so A takes its next turn.
        tick(reminder);
        QCOMPARE(notesShown(), shownNotes({"A", "A"}));
    }
};

QTEST_GUILESS_MAIN(CallReminderTest)
#include "callremindertest.moc"
