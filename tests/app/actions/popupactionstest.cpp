// What the task popup's buttons do to the task and the store, tapped as a user taps them.
#include "LogCapture.h"
#include "PopupFixture.h"
#include "Query.h"
#include "TaskEditorEntry.h"

#include <QSignalSpy>

using namespace PopupFixture;

namespace {

// Reads the count from the table rather than from the pool, so a change that was made in memory
// but not written is not counted. Rows with is_sample set are left out; right after makeWeekly()
// the tests below expect a count of 1.
int storedInstances(const Tavix::Recurrence* rule)
{
    return sql(QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE recurrence_id = %1 AND is_sample = 0")
                   .arg(rule->recurrence_id))
        .value(0)
        .toInt();
}

} // namespace

class PopupActionsTest : public QObject
{
    Q_OBJECT

    QObject* starter = nullptr;
    // Filled through the pointer that tests hand to occurrenceOn(), and null in tests that need no
    // occurrence. It is a member, not a local, so that cleanup() can release it even when a failed
    // check returns from the test early.
    Tavix::Query* query = nullptr;

private slots:
    // The starter is loaded once and shared by all the tests; only its properties change from test
    // to test.
    void initTestCase()
    {
        pool();
        starter = loadStarter();
    }

    // QtTest runs this before each data row too. A row that set the starter to fail would
    // otherwise carry its result and reason into the next one, and old arguments could pass for
    // those of the current tap.
    void init()
    {
        starter->setProperty("result", true);
        starter->setProperty("reason", QString());
        starter->setProperty("arguments", QVariant());
    }

    void cleanup()
    {
        // Runs after failed tests as well. The pointer must be nulled after the delete, or the
        // cleanup of a following test that makes no query would delete the same one again.
        if (query)
            pool()->deleteQuery(query);
        query = nullptr;
    }

    // Relies on init() having set the starter to succeed. The task has to be done both in memory
    // and in its row, and no box may have been asked.
    void shouldMarkTheTaskDoneWhenExecuteSucceeds()
    {
        Tavix::Todo* task = storeCall();
        Answers answers;
        Stage stage;
        QVERIFY(stage.open(task, false));

        stage.tap("executeButton");

        QVERIFY(stage.closed());
        // The starter keeps the arguments it was handed, so this shows that the contact reached it
        // as one argument, in its stored form.
        QCOMPARE(starter->property("arguments").toList(), QVariantList{"QCONTACTLOCALID:42"});
        QVERIFY(task->is_done);
        QCOMPARE(stored(task, "is_done").toInt(), 1);
        QVERIFY(answers.asked().isEmpty());
        // Opening the same task again shows that the buttons follow the new state: Not Done is
        // offered, and Execute is gone.
        QVERIFY(stage.open(task, false));
        QCOMPARE(Stage::columns(), QStringList({"Delete", "Not Done"}));
    }

    // The reason column is what the starter reports with its failure: an empty one brings the
    // host's general box, a text brings a box with that text, and "(page)" brings none. The warned
    // column covers the log, which can be silent only in the last row.
    void shouldReportAFailedExecutionOnce_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("warned");
        QTest::newRow("silent plug-in: the host's box")
            << QString() << QStringList("Error while executing task \n|Plugin failed to execute.") << true;
        QTest::newRow("the plug-in said why: its box alone")
            << "No e-mail address set for this contact."
            << QStringList("Unable to execute|No e-mail address set for this contact.") << true;
        // The user left the plug-in's page (or it showed why): their own doing, no warning.
        QTest::newRow("its own page said why: no box") << "(page)" << QStringList() << false;
    }

    // Comparing the whole list of boxes is what proves "once": a host box on top of the plug-in's
    // own would make the list two long and fail the row.
    void shouldReportAFailedExecutionOnce()
    {
        QFETCH(QString, reason);
        QFETCH(QStringList, asked);
        QFETCH(bool, warned);
        Tavix::Todo* task = storeCall();
        // Overrides the success that init() has just set, and must come before the tap, which is
        // when the starter is run.
        starter->setProperty("result", false);
        starter->setProperty("reason", reason);
        Answers answers;
        Stage stage;
        QVERIFY(stage.open(task, false));
        // Created after the popup is open, so that only lines logged by the tap are judged and a
        // warning from opening cannot upset the row.
        LogCapture log;

        stage.tap("executeButton");

        QVERIFY(stage.closed());
        QCOMPARE(answers.asked(), asked);
        QCOMPARE(log.contains("\"Plugin failed to execute.\""), warned);
        // Looks for a warning of any wording, so the row without a warning also fails if a
        // different message is logged in place of the known one.
        QCOMPARE(!log.plainLines().filter("WARNING").isEmpty(), warned);
        QVERIFY(!task->is_done);
        QCOMPARE(stored(task, "is_done").toInt(), 0);
    }

    // Field 1 holds typed words with neither a contact nor a digit. The starter is still set to
    // succeed by init(), so the refusal comes from the missing argument and not from a failing
    // plug-in.
    void shouldReportAMissingArgument()
    {
        Tavix::Todo* task = storeTask("%0% %1%", {"0=Call", "1=Anna typed by hand"});
        Answers answers;
        Stage stage;
        QVERIFY(stage.open(task, false));
        stage.tap("executeButton");
        QVERIFY(stage.closed());
        QCOMPARE(answers.asked(), QStringList("Error while executing task \n|This task has no phone number to call."));
        QVERIFY(!task->is_done);
    }

    // The done column is the state before the tap; the test expects its opposite afterwards. The
    // row "not done" therefore starts at true and must end at false.
    void shouldStoreDoneAndNotDone_data()
    {
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("button");
        QTest::newRow("done") << false << "doneButton";
        QTest::newRow("not done") << true << "notDoneButton";
    }

    void shouldStoreDoneAndNotDone()
    {
        QFETCH(bool, done);
        QFETCH(QString, button);
        Tavix::Todo* task = storeCall();
        task->is_done = done;
        // The starting state is written out before the tap. For "not done" the row then holds 1,
        // so reading 0 at the end proves that the tap stored the change, not that the row was
        // never touched.
        task->modified();
        pool()->synchronizeToDatabase();
        Stage stage;
        QVERIFY(stage.open(task, false));

        stage.tap(qPrintable(button));

        QVERIFY(stage.closed());
        QCOMPARE(task->is_done, !done);
        QCOMPARE(stored(task, "is_done").toBool(), !done);
        QCOMPARE(stage.screen->reloads, 1);
    }

    void shouldDeleteOnlyAfterYes_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(QMessageBox::Yes);
        QTest::newRow("no") << int(QMessageBox::No);
    }

    void shouldDeleteOnlyAfterYes()
    {
        QFETCH(int, answer);
        Tavix::Todo* task = storeCall();
        // Copied before the tap, because after a Yes the task is gone from the pool and its id is
        // still needed for both lookups.
        const int id = task->todo_id;
        Answers answers({QMessageBox::StandardButton(answer)});
        Stage stage;
        QVERIFY(stage.open(task, false));

        stage.tap("deleteButton");

        QVERIFY(stage.closed());
        QCOMPARE(answers.asked(), QStringList("Task delete confirmation|Do you really want to delete this task?"));
        const bool deleted = answer == QMessageBox::Yes;
        // Both sides are checked for both answers: after Yes the pool finds no task and the table
        // has 0 rows, after No the task is found and 1 row remains.
        QCOMPARE(pool()->todoById(id) == nullptr, deleted);
        QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE todo_id = %1").arg(id)).value(0).toInt(),
                 deleted ? 0 : 1);
    }

    // The second column answers the question about the recurrence, so it matters only while the
    // rule is active. In the row "inactive rule" a Yes is prepared but just 1 question is asked,
    // and the rule stays inactive.
    void shouldAskAboutTheRecurrence_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("activeAfter");
        QTest::newRow("yes, no") << true << int(QMessageBox::No) << 2 << true;
        QTest::newRow("yes, yes") << true << int(QMessageBox::Yes) << 2 << false;
        QTest::newRow("inactive rule") << false << int(QMessageBox::Yes) << 1 << false;
    }

    void shouldAskAboutTheRecurrence()
    {
        QFETCH(bool, active);
        QFETCH(int, second);
        QFETCH(int, questions);
        QFETCH(bool, activeAfter);
        Tavix::Todo* task = storeCall();
        const int id = task->todo_id;
        Tavix::Recurrence* rule = makeWeekly(task, active);
        // Answers are used in the order of the questions: the first confirms the delete, the
        // second decides about the rule.
        Answers answers({QMessageBox::Yes, QMessageBox::StandardButton(second)});
        Stage stage;
        QVERIFY(stage.open(task, false));

        stage.tap("deleteButton");

        QVERIFY(stage.closed());
        QCOMPARE(answers.asked().count(), questions);
        if (questions == 2)
            QCOMPARE(answers.asked().last(),
                     QStringLiteral("Recurrent task|This task is set as recurrent. Delete its recurrences with it?"));
        // The task goes in each of the rows, as the first answer is Yes throughout. The second
        // answer may change only the rule.
        QCOMPARE(pool()->todoById(id), nullptr);
        QCOMPARE(rule->is_active, activeAfter);
        // The rule in memory and its row are compared with the same value, so a rule switched off
        // without being written would be caught.
        QCOMPARE(sql(QStringLiteral("SELECT is_active FROM RECURRENCE WHERE recurrence_id = %1")
                         .arg(rule->recurrence_id))
                     .value(0)
                     .toBool(),
                 activeAfter);
    }

    // Deleting an occurrence first makes a stored instance of it and then deletes that one. The
    // second answer, No, keeps the rule going.
    void shouldDeleteTheInstanceOfAnOccurrence()
    {
        Tavix::Todo* first = storeCall();
        Tavix::Recurrence* rule = makeWeekly(first);
        Tavix::Todo* occurrence = occurrenceOn(rule, &query, QDate(2030, 1, 28));
        QVERIFY(occurrence);
        // No connector marks the occurrence as not backed by a row; the instances checked in the
        // edit and action tests below do have one.
        QVERIFY(!occurrence->connector());
        Answers answers({QMessageBox::Yes, QMessageBox::No});
        Stage stage;
        QVERIFY(stage.open(occurrence, false));

        stage.tap("deleteButton");

        QVERIFY(stage.closed());
        QCOMPARE(answers.asked().count(), 2);
        Tavix::Todo* instance = TodoPopupWindow::instance()->todo();
        QVERIFY(instance != occurrence);
        QCOMPARE(instance->startDate(Tavix::Utc), QDateTime(QDate(2030, 1, 28), QTime(9, 0), Qt::UTC));
        // The rule starts with one stored row. Instancing up to 28 January fills the weeks
        // between, and the delete takes the last one away again, which leaves 7, 14 and 21
        // January.
        QCOMPARE(storedInstances(rule), 3);
        QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE recurrence_id = %1 AND is_sample = 0 "
                                    "AND start_date LIKE '2030-01-28%'")
                         .arg(rule->recurrence_id))
                     .value(0)
                     .toInt(),
                 0);
        QVERIFY(rule->is_active);
    }

    // The question comes before any instance is made: after No the count is still the 1 row from
    // the start, and the popup still holds the occurrence itself.
    void shouldLeaveAnOccurrenceAloneWhenDeleteIsDeclined()
    {
        Tavix::Todo* first = storeCall();
        Tavix::Recurrence* rule = makeWeekly(first);
        Tavix::Todo* occurrence = occurrenceOn(rule, &query, QDate(2030, 1, 28));
        Answers answers({QMessageBox::No});
        Stage stage;
        QVERIFY(stage.open(occurrence, false));
        stage.tap("deleteButton");
        QVERIFY(stage.closed());
        QCOMPARE(storedInstances(rule), 1);
        QCOMPARE(TodoPopupWindow::instance()->todo(), occurrence);
    }

    void shouldEditTheInstanceOfAnOccurrence()
    {
        Tavix::Todo* first = storeCall();
        Tavix::Recurrence* rule = makeWeekly(first);
        Tavix::Todo* occurrence = occurrenceOn(rule, &query, QDate(2030, 1, 21));
        Answers answers;
        Stage stage;
        QVERIFY(stage.open(occurrence, true));
        Tavix::Todo* edited = nullptr;
        // Stands in for the editor: it notes the task it is given and returns no window, so the
        // test can tell which task would have been edited without opening a form.
        TaskEditorEntry::setOpener([&edited](Tavix::Todo* task, const QList<Tavix::Binary*>&, Window*) {
            edited = task;
            return static_cast<Window*>(nullptr);
        });

        stage.tap("editButton");
        // The opener writes to a local variable by reference, so it must be removed before the
        // function returns. Doing it ahead of the checks matters, as a failing check returns at
        // once.
        TaskEditorEntry::setOpener({});

        QVERIFY(stage.closed());
        Tavix::Todo* instance = TodoPopupWindow::instance()->todo();
        QVERIFY(instance->connector());
        QCOMPARE(instance->startDate(Tavix::Utc), QDateTime(QDate(2030, 1, 21), QTime(9, 0), Qt::UTC));
        // Instancing reaches 21 January and nothing is deleted here, so 7, 14 and 21 January are
        // stored.
        QCOMPARE(storedInstances(rule), 3);
        // The editor must get the stored instance; edits made to the occurrence would belong to no
        // row.
        QCOMPARE(edited, instance);
        QVERIFY(answers.asked().isEmpty());
    }

    // An occurrence two months ahead has no stored row yet: the action makes it and acts on it.
    void shouldActOnTheInstanceOfAnOccurrence_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("done") << "doneButton";
        QTest::newRow("execute") << "executeButton";
    }

    // Both buttons must end with is_done at 1 in the new row. For Execute that depends on the
    // starter succeeding, as init() has set it.
    void shouldActOnTheInstanceOfAnOccurrence()
    {
        QFETCH(QString, button);
        Tavix::Todo* first = storeCall();
        Tavix::Recurrence* rule = makeWeekly(first);
        const QDate later(2030, 3, 11);
        Tavix::Todo* occurrence = occurrenceOn(rule, &query, later);
        QVERIFY(occurrence);
        QVERIFY(!occurrence->connector());
        Answers answers;
        Stage stage;
        QVERIFY(stage.open(occurrence, false));

        stage.tap(qPrintable(button));

        QVERIFY(stage.closed());
        QVERIFY(answers.asked().isEmpty());
        Tavix::Todo* instance = TodoPopupWindow::instance()->todo();
        QVERIFY(instance->connector());
        QCOMPARE(instance->startDate(Tavix::Utc), QDateTime(later, QTime(9, 0), Qt::UTC));
        // The date prefix picks the instance of 11 March whatever its time, apart from the other
        // rows of the same rule.
        QCOMPARE(sql(QStringLiteral("SELECT is_done FROM TODO_PROJECT WHERE recurrence_id = %1 AND is_sample = 0 "
                                    "AND start_date LIKE '2030-03-11%'")
                         .arg(rule->recurrence_id))
                     .value(0)
                     .toInt(),
                 1);
        // Only the instance is marked done; the occurrence it was made from keeps its state.
        QVERIFY(!occurrence->is_done);
    }

    void shouldRefuseAnOccurrenceWithoutAnInstance()
    {
        Tavix::Todo* first = storeCall();
        Tavix::Recurrence* rule = makeWeekly(first);
        Tavix::Todo* occurrence = occurrenceOn(rule, &query, QDate(2030, 1, 14));
        // Another program instanced the rule further already: no instance is made again.
        rule->instancing_date = QDateTime(QDate(2030, 2, 1), QTime(0, 0), Qt::UTC);
        // Without modified() and the synchronizing, the later date would exist only in this object
        // and not in the database. As 1 February lies after 14 January, the rule counts as
        // instanced past this occurrence.
        rule->modified();
        pool()->synchronizeToDatabase();
        Answers answers({QMessageBox::Yes});
        Stage stage;
        QVERIFY(stage.open(occurrence, false));

        stage.tap("deleteButton");

        QVERIFY(stage.closed());
        // The Yes is for the delete question, so the error is the last box. The count below stays
        // at 1, which shows that nothing was created on the way to it.
        QCOMPARE(answers.asked().last(), QStringLiteral("Unknown error|Cannot load task."));
        QCOMPARE(storedInstances(rule), 1);
        QVERIFY(!occurrence->is_deleted);
    }

    // An opaque colour has alpha 255, so 0, 121, 178 becomes 0xFF0079B2. As a signed int that is
    // -16746062, and the sign must survive both in the task and in its column.
    void shouldStoreAColourAsItsArgbValue()
    {
        Tavix::Todo* task = storeCall();
        Stage stage;
        QVERIFY(stage.open(task, false));
        // Set up after the opening, so that only the signal sent by the colour change is counted.
        QSignalSpy reload(TodoPopupWindow::instance(), &TodoPopupWindow::updateTodoView);

        TodoPopupWindow::instance()->updateTodoColor(QColor(0, 121, 178));

        QVERIFY(stage.closed());
        QCOMPARE(reload.count(), 1);
        QCOMPARE(task->status, int(0xFF0079B2u));
        QVERIFY(task->status < 0);
        QCOMPARE(stored(task, "status").toInt(), int(0xFF0079B2u));
    }

    // Done and Delete have nothing to act on and just close the popup; Delete does not even ask
    // for confirmation. Edit is the one that tells the user.
    void shouldOnlyHideWithoutATask_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("done") << "doneButton" << QStringList();
        QTest::newRow("delete") << "deleteButton" << QStringList();
        QTest::newRow("edit") << "editButton" << QStringList("Unknown error|Cannot load task.");
    }

    void shouldOnlyHideWithoutATask()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, asked);
        Answers answers;
        Stage stage;
        QVERIFY(stage.open(nullptr, true));
        LogCapture log;

        stage.tap(qPrintable(button));

        QVERIFY(stage.closed());
        QCOMPARE(answers.asked(), asked);
        // The expected boxes also decide the log: the message must appear in the row with a box
        // and be absent in the others.
        QCOMPARE(log.contains("Todo pointer is NULL"), !asked.isEmpty());
    }

    // The same stage serves both passes, so its count runs on: 2 after the first, 4 after the
    // second. A reload that piled up with each opening would spoil the second figure.
    void shouldReloadTheViewOnceAfterEachOpening()
    {
        Tavix::Todo* task = storeCall();
        Stage stage;
        for (int i = 1; i <= 2; ++i) {
            QVERIFY(stage.open(task, false));
            TodoPopupWindow::instance()->updateTodoColor(QColor(0, 121, 178));
            QVERIFY(stage.closed());
            // One from updateTodoView(), one from the carrying window's hiding.
            QTRY_COMPARE(stage.screen->reloads, 2 * i);
        }
    }
};

QTEST_MAIN(PopupActionsTest)
#include "popupactionstest.moc"
