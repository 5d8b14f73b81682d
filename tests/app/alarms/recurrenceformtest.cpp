// The recurrence editor's load and save: what a rule looks like after an unchanged
// opening, missing patterns, the range's zone, the samples, and the rule reaching the
// store and the month query.
#include "LogCapture.h"
#include "Query.h"
#include "RecurrenceFixture.h"
#include "TimeChooser.h"

#include <QDialog>
#include <QSignalSpy>
#include <QStackedWidget>

using namespace RecurrenceFixture;

namespace {

// Builds the stored text for a list of month days. Position 0 stays 0, which marks a day list and
// not a week pattern, and each day is its own index: {1, 15, 28} sets positions 1, 15 and 28 of 29
// characters. Days must lie between 1 and 28; a 0 would turn the text into a pattern.
QString dayFlags(const QList<int>& days)
{
    QString text = QStringLiteral("0") + QString(28, QLatin1Char('0'));
    for (int day : days)
        text[day] = QLatin1Char('1');
    return text;
}

} // namespace

// Follows a rule from the store into the editor and back. Most tests store a task, open it with
// setTodo(), optionally change something, close the form, synchronize the pool and compare the
// database row with what was expected. Both last steps are needed: closing moves the form's choice
// into the rule, and synchronizing writes it. The pool is shared by all tests, so counts of rows
// are compared with a count taken earlier in the same test. The last test goes one step further
// and lets a query expand the stored rule into days.
class RecurrenceFormTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { pool(); }

    void shouldWriteAnUnchangedRuleBack_data()
    {
        QTest::addColumn<int>("repeats");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("every");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("savedEvery");
        QTest::newRow("daily") << 1 << "" << 3 << true << 3;
        QTest::newRow("weekly Mon Wed every 2") << 2 << "1010000" << 2 << true << 2;
        QTest::newRow("month days 1 15 28") << 3 << dayFlags({1, 15, 28}) << 1 << true << 1;
        // The leading 1 marks a pattern. Positions 1 to 5 are the weeks, 5 being the last, 6 is
        // the last day of the month, and 7 to 13 run from Monday to Sunday. The 2nd Tuesday
        // therefore sets 2 and 8, the last Thursday 5 and 10.
        QTest::newRow("2nd Tue") << 3 << "10100000100000" << 1 << true << 1;
        QTest::newRow("last day") << 3 << "10000010000000" << 1 << true << 1;
        QTest::newRow("last Thursday") << 3 << "10000100001000" << 1 << true << 1;
        QTest::newRow("yearly") << 4 << "" << 1 << true << 1;
        QTest::newRow("disabled weekly") << 2 << "0000011" << 1 << false << 1;
        // The one row that does not come back as it was: the chooser's numbers begin at 1, so a
        // stored 0 is shown and saved as 1.
        QTest::newRow("every 0") << 1 << "" << 0 << true << 1;
    }

    void shouldWriteAnUnchangedRuleBack()
    {
        QFETCH(int, repeats);
        QFETCH(QString, text);
        QFETCH(int, every);
        QFETCH(bool, active);
        QFETCH(int, savedEvery);
        Tavix::Todo* todo = storeRecurringTodo(Tavix::Repeats(repeats), text, every, active);
        Tavix::Recurrence* rule = todo->recurrence;
        // A default Rule carries the range the stored rule was given, for comparison after the
        // save.
        const Rule stored;

        BoxAnswers answers;
        RecurrenceForm form;
        form.setTodo(todo);
        QVERIFY(!form.isNewRecurrence());
        // Checked before closing, so a corrected number is already visible while the form is open
        // and not just in the store.
        QCOMPARE(button(form, "repeatEveryButton")->currentText(), QString::number(savedEvery));
        form.close();
        QVERIFY(answers.titles().isEmpty());
        QVERIFY(pool()->synchronizeToDatabase());

        const QVariantMap saved = storedRule(rule);
        QCOMPARE(saved.value("repeats").toInt(), repeats);
        QCOMPARE(saved.value("repeats_on").toString(), text);
        QCOMPARE(saved.value("repeats_every").toInt(), savedEvery);
        QCOMPARE(saved.value("is_active").toInt(), active ? 1 : 0);
        // The switch still shows the rule's state after closing; an inactive rule must not come on
        // merely because it was opened.
        QCOMPARE(form.isSwitchedOn(), active);
        QCOMPARE(rule->range_start, stored.rangeStart);
        QCOMPARE(rule->range_end, stored.rangeEnd);
        // Saving replaces the sample, so the row is compared with the rule's present sample and
        // not with the one from before the opening.
        QCOMPARE(saved.value("sample_id").toInt(), rule->sample->todo_id);
    }

    void shouldRefuseAMissingPattern_data()
    {
        QTest::addColumn<int>("repeats");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<bool>("switchOff");
        // The stored week has Monday and Wednesday on. Tapping both turns them off and leaves no
        // day.
        const QStringList noDays{"weekday 0", "weekday 2"};
        // The stored rule is the 2nd Tuesday. Weeks exclude each other, so tapping the 1st drops
        // the 2nd, and tapping Tuesday turns it off: a week without a weekday is left.
        const QStringList firstOnly{"patternFirstDayButton", "patternTueButton"};
        // Starts from a list of days, moves to the pattern page and picks Monday. No week is added
        // by itself here, so the pattern stays incomplete.
        const QStringList noWeek{"monthPatternButton", "patternMonButton"};
        for (bool off : {false, true}) {
            const char* tail = off ? ", switched off" : "";
            QTest::addRow("week without day%s", tail) << 2 << "1010000" << noDays << off;
            QTest::addRow("1st alone%s", tail) << 3 << "10100000100000" << firstOnly << off;
            QTest::addRow("weekdays without week%s", tail) << 3 << dayFlags({1}) << noWeek << off;
        }
    }

    void shouldRefuseAMissingPattern()
    {
        QFETCH(int, repeats);
        QFETCH(QString, text);
        QFETCH(QStringList, taps);
        QFETCH(bool, switchOff);
        Tavix::Todo* todo = storeRecurringTodo(Tavix::Repeats(repeats), text);
        Tavix::Recurrence* rule = todo->recurrence;

        BoxAnswers answers;
        RecurrenceForm form;
        form.setTodo(todo);
        const QList<TextureButton*> weekdays = weekdayButtons(form);
        for (const QString& tap : taps) {
            // "weekday " has eight characters, so mid(8) is the button's index, with Monday as 0.
            // Any other tap is the object name of a button.
            if (tap.startsWith(QLatin1String("weekday ")))
                weekdays.at(tap.mid(8).toInt())->click();
            else
                button(form, tap)->click();
        }
        if (switchOff)
            button(form, "enableButton")->click();
        form.close();

        // Exactly one message, and it also appears when the rule was switched off, since the
        // pattern is checked in both cases.
        QCOMPARE(answers.titles(),
                 QStringList{"No pattern set|No pattern set for recurrence. The recurrence could not be saved."});
        QVERIFY(pool()->synchronizeToDatabase());
        const QVariantMap saved = storedRule(rule);
        // Left switched on, the stored rule stays as it was; switched off, it only goes off.
        QCOMPARE(saved.value("is_active").toInt(), switchOff ? 0 : 1);
        QCOMPARE(saved.value("repeats").toInt(), repeats);
        QCOMPARE(saved.value("repeats_on").toString(), text);
    }

    void shouldKeepTheStoredRuleWhenAnotherKindIsOnlyBrowsed_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("active");
        // The kind is the chooser's index, counted from 0: 2 is month, 0 is day.
        QTest::newRow("month, active") << 2 << true;
        QTest::newRow("month, switched off") << 2 << false;
        QTest::newRow("day then week, active") << 0 << true;
    }

    void shouldKeepTheStoredRuleWhenAnotherKindIsOnlyBrowsed()
    {
        QFETCH(int, kind);
        QFETCH(bool, active);
        Tavix::Todo* todo = storeRecurringTodo(Tavix::Weekly, QStringLiteral("1010000"), 1, active);
        Tavix::Recurrence* rule = todo->recurrence;
        BoxAnswers answers;
        RecurrenceForm form;
        form.setTodo(todo);
        // Calls the slot by name, as a pick in the chooser would. invokeMethod returns false if no
        // slot matches, so a renamed slot fails here and does not pass unnoticed.
        QVERIFY(QMetaObject::invokeMethod(&form, "recurrenceComboItemChanged", Q_ARG(int, kind)));
        QCOMPARE(int(rule->repeats), int(Tavix::Weekly));
        QCOMPARE(rule->repeats_on, QStringLiteral("1010000"));
        // Back on the week page the days chosen before are still there; the month page
        // has no day, so leaving it is an incomplete pattern.
        if (kind == 0)
            QVERIFY(QMetaObject::invokeMethod(&form, "recurrenceComboItemChanged", Q_ARG(int, 1)));
        form.close();
        // Going to day and back to week ends on a complete pattern and raises no box. Staying on
        // month ends without a day and raises one.
        QCOMPARE(answers.titles().size(), kind == 0 ? 0 : 1);
        QVERIFY(pool()->synchronizeToDatabase());
        const QVariantMap saved = storedRule(rule);
        QCOMPARE(saved.value("repeats").toInt(), int(Tavix::Weekly));
        QCOMPARE(saved.value("repeats_on").toString(), QStringLiteral("1010000"));
        // Reads as (kind == 0 || active) ? 1 : 0. The one row that expects 0 is the switched-off
        // rule: browsing to month must not activate it when the save is refused.
        QCOMPARE(saved.value("is_active").toInt(), kind == 0 || active ? 1 : 0);
    }

    void shouldKeepTheRangeOfAnotherZone()
    {
        // 00:30 wall time at +02:00 is 22:30 UTC of the day before.
        Rule stored;
        stored.rangeStart = QDateTime(QDate(2011, 6, 1), QTime(22, 30), Qt::UTC);
        stored.rangeEnd = QDateTime(QDate(2011, 8, 1), QTime(22, 30), Qt::UTC);
        Tavix::Todo* todo = storeRecurringTodo(stored, QStringLiteral("+02:00"));
        RecurrenceForm form;
        // The same form opens the rule three times, because a zone mistake may shift the range by
        // a little on each save and only add up to a visible change later.
        for (int opening = 0; opening < 3; ++opening) {
            form.setTodo(todo);
            // The button shows the day in the task's zone, 2 June, although the stored start is
            // still 1 June in UTC.
            QCOMPARE(button(form, "fromDateButton")->text(), Tavix::Pool::localizedLongDate(QDate(2011, 6, 2)));
            form.close();
            QVERIFY(pool()->synchronizeToDatabase());
        }
        QCOMPARE(todo->recurrence->range_start, stored.rangeStart);
        QCOMPARE(todo->recurrence->range_end, stored.rangeEnd);
    }

    void shouldReplaceTheSampleAndKeepTheRule()
    {
        Tavix::Todo* todo = storeRecurringTodo(Rule());
        Tavix::Recurrence* rule = todo->recurrence;
        // The id is kept as a number, since closing the form replaces the sample and its row is
        // deleted.
        const int oldSample = rule->sample->todo_id;
        RecurrenceForm form;
        form.setTodo(todo);
        form.close();
        QVERIFY(pool()->synchronizeToDatabase());

        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE todo_id = %1").arg(oldSample)), 0);
        QVERIFY(rule->sample && rule->sample->todo_id != oldSample);
        QCOMPARE(storedRule(rule).value("sample_id").toInt(), rule->sample->todo_id);
        // Changing the sample must not cut the task loose from its rule.
        QVERIFY(rule->todos->contains(todo));
    }

    void shouldNotMakeASampleAnInstance()
    {
        Tavix::Todo* todo = storeRecurringTodo(Rule());
        Tavix::Recurrence* rule = todo->recurrence;
        Tavix::Todo* sample = rule->sample;
        RecurrenceForm form;
        // Opens the editor on the rule's sample and not on one of its tasks. Saving must neither
        // add it to the rule's tasks nor leave it in place as the sample.
        form.setTodo(sample);
        form.close();
        QVERIFY(pool()->synchronizeToDatabase());
        // From here on the old sample is only compared as a pointer and not read, because the save
        // has put another one in its place.
        QVERIFY(!rule->todos->contains(sample));
        QVERIFY(rule->sample != sample);
        QCOMPARE(storedRule(rule).value("is_active").toInt(), 1);
    }

    void shouldDropANewRuleThatWasNotSaved()
    {
        Tavix::Todo* todo = storeTodo(QDateTime(QDate(2011, 6, 6), QTime(9, 0), Qt::UTC));
        // Taken before the form makes its rule, so the final count shows whether a row was left
        // behind.
        const int rules = count(QStringLiteral("SELECT COUNT(*) FROM RECURRENCE"));
        RecurrenceForm form;
        form.setTodo(todo);
        QVERIFY(form.isNewRecurrence());
        chooseKind(form, 3);
        // Choosing a kind has switched the new rule on; this click switches it off again, so
        // closing has nothing to save.
        button(form, "enableButton")->click();
        form.close();
        QVERIFY(form.isNewRecurrence());
        QVERIFY(pool()->synchronizeToDatabase());
        // The dropped rule may not stay queued either, or a later write would bring it back. The
        // second synchronization checks that.
        QVERIFY(pool()->unsynchronized->isEmpty());
        QVERIFY(pool()->synchronizeToDatabase());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RECURRENCE")), rules);
        QVERIFY(!todo->recurrence);
    }

    // An alarm of another task answered while the form makes a rule writes the store: the
    // rule, with no sample before the form closes, stays out of that write, and the form
    // keeps what was chosen until it closes.
    void shouldLeaveTheRuleBeingMadeToItsForm_data()
    {
        QTest::addColumn<bool>("newTask");
        QTest::newRow("new task, held back") << true;
        QTest::newRow("stored task") << false;
    }

    void shouldLeaveTheRuleBeingMadeToItsForm()
    {
        QFETCH(bool, newTask);
        Tavix::Todo* todo = storeTodo(QDateTime(QDate(2011, 6, 6), QTime(9, 0), Qt::UTC));
        // Belongs to a different task, so writing it has nothing to do with the rule being made in
        // the form.
        Tavix::Alarm* ringing = storeAlarm(storeTodo(QDateTime(QDate(2011, 6, 7), QTime(9, 0), Qt::UTC)), 600, 300);
        // Swaps the stored task for one that is not written yet. holdBack() keeps it out of writes
        // until release(), as for a task that is still being entered.
        if (newTask) {
            todo = pool()->newTodo();
            todo->format_string = QStringLiteral("Call Bob");
            todo->setStartDate(QDateTime(QDate(2011, 6, 6), QTime(9, 0), Qt::UTC));
            todo->setEndDate(QDateTime(QDate(2011, 6, 6), QTime(10, 0), Qt::UTC));
            pool()->holdBack(todo);
        }
        const int rules = count(QStringLiteral("SELECT COUNT(*) FROM RECURRENCE"));
        RecurrenceForm form;
        form.setTodo(todo);
        chooseKind(form, 1);
        // "Every 3", as a pick in the button's chooser sets it.
        button(form, "repeatEveryButton")->setCurrentIndex(2);
        // The argument is the chooser's index and not the number: index 2 is "3", because the list
        // starts at 1.
        QVERIFY(QMetaObject::invokeMethod(&form, "repeatsEverychanged", Q_ARG(int, 2)));
        // The button toggles, so it may only be pressed when the form is off; otherwise it would
        // switch the rule off.
        if (!form.isSwitchedOn())
            button(form, "enableButton")->click();

        // The spy and the log must be in place before the write, or a refusal during it would be
        // missed.
        QSignalSpy refused(pool(), &Tavix::Pool::writeRefused);
        LogCapture log;
        // A snooze of the other task's alarm.
        ringing->setAlarmTime(ringing->alarmTime(Tavix::Utc).addSecs(300));
        // Queues the alarm, so that the next synchronization has something to write while the rule
        // is unfinished.
        ringing->modified();
        QVERIFY(pool()->synchronizeToDatabase());
        // The message is built from value(), which returns an empty value for a missing index, so
        // it also works when the spy has caught nothing.
        QVERIFY2(refused.isEmpty(), qPrintable(refused.value(0).value(1).toString()));
        QVERIFY(!log.contains(QStringLiteral("Synchronization failed!")));
        // The alarm went through while the number of rules stayed the same: one unfinished rule
        // neither blocks the write nor slips into it.
        QVERIFY(!pool()->unsynchronized->contains(ringing));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RECURRENCE")), rules);
        QCOMPARE(button(form, "repeatEveryButton")->currentText(), QStringLiteral("3"));
        QCOMPARE(form.findChild<QStackedWidget*>(QStringLiteral("recurrenceStacketWidget"))->currentIndex(), 1);
        QVERIFY(form.isSwitchedOn());

        form.close();
        // The task has to be released before the next synchronization, or it would be held back
        // from that write too.
        if (newTask)
            pool()->release(todo);
        QVERIFY(pool()->synchronizeToDatabase());
        QVERIFY(todo->recurrence);
        const QVariantMap saved = storedRule(todo->recurrence);
        QCOMPARE(saved.value("repeats").toInt(), 2);
        QCOMPARE(saved.value("repeats_every").toInt(), 3);
    }

    // What the form shows for a new rule is what it stores: "Repeat every 1".
    void shouldStoreEveryOneOfANewRule()
    {
        Tavix::Todo* todo = storeTodo(QDateTime(QDate(2011, 6, 6), QTime(9, 0), Qt::UTC));
        RecurrenceForm form;
        form.setTodo(todo);
        chooseKind(form, 0);
        form.close();
        QVERIFY(pool()->synchronizeToDatabase());
        QVERIFY(todo->recurrence);
        // The number was not touched in the form, so the shown default has to be stored as it
        // stands.
        QCOMPARE(storedRule(todo->recurrence).value("repeats_every").toInt(), 1);
        QCOMPARE(storedRule(todo->recurrence).value("repeats").toInt(), 1);
    }

    void shouldNameTheKindsAsTheNumberNeeds()
    {
        Tavix::Todo* todo = storeTodo(QDateTime(QDate(2011, 6, 6), QTime(9, 0), Qt::UTC));
        RecurrenceForm form;
        form.setTodo(todo);
        chooseKind(form, 1);
        TextureButton* kinds = button(form, "recurrenceButton");
        QCOMPARE(kinds->items(), QStringList({"day", "week", "month", "year"}));
        // Index 1 is the number 2, which needs the plural. Index 0 further down is 1 and brings
        // the singular back, both in the list and in the text of the chosen kind.
        QVERIFY(QMetaObject::invokeMethod(&form, "repeatsEverychanged", Q_ARG(int, 1)));
        QCOMPARE(kinds->items(), QStringList({"days", "weeks", "months", "years"}));
        QCOMPARE(kinds->text(), QStringLiteral("weeks"));
        QVERIFY(QMetaObject::invokeMethod(&form, "repeatsEverychanged", Q_ARG(int, 0)));
        QCOMPARE(kinds->text(), QStringLiteral("week"));
        form.close();
        // Writes the rule out, so that it does not stay pending in the pool the other tests use.
        QVERIFY(pool()->synchronizeToDatabase());
    }

    void shouldStartANewWeeklyRuleOnTheTasksWeekday_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("weekdays");
        // The text begins with Monday, so Saturday sets position 5 and Sunday position 6, the last
        // one.
        QTest::newRow("Monday") << QDate(2011, 6, 6) << "1000000";
        QTest::newRow("Saturday") << QDate(2011, 6, 11) << "0000010";
        QTest::newRow("Sunday") << QDate(2011, 6, 12) << "0000001";
    }

    void shouldStartANewWeeklyRuleOnTheTasksWeekday()
    {
        QFETCH(QDate, start);
        QFETCH(QString, weekdays);
        Tavix::Todo* todo = storeTodo(QDateTime(start, QTime(9, 0), Qt::UTC));
        RecurrenceForm form;
        form.setTodo(todo);
        chooseKind(form, 1);
        form.close();
        QVERIFY(pool()->synchronizeToDatabase());

        Tavix::Recurrence* rule = todo->recurrence;
        QVERIFY(rule);
        const QVariantMap saved = storedRule(rule);
        QCOMPARE(saved.value("repeats").toInt(), 2);
        QCOMPARE(saved.value("repeats_on").toString(), weekdays);
        QCOMPARE(saved.value("repeats_every").toInt(), 1);
        QCOMPARE(saved.value("is_active").toInt(), 1);
        // It does not end the day it starts: it runs as far as the date chooser reaches.
        QCOMPARE(rule->rangeEnd(Tavix::Utc), rule->rangeStart(Tavix::Utc).addYears(2));
    }

    void shouldStoreAWeeklyRuleThatTheMonthQueryFollows()
    {
        // Monday 2011-06-06, one hour.
        Tavix::Todo* todo = storeTodo(QDateTime(QDate(2011, 6, 6), QTime(9, 0), Qt::UTC));
        RecurrenceForm form;
        form.setTodo(todo);
        chooseKind(form, 1);
        // Monday, the task's own weekday, is on already.
        const QList<TextureButton*> weekdays = weekdayButtons(form);
        // Makes sure Monday is on before Wednesday is added. Clicking Monday as well would turn it
        // off.
        QVERIFY(weekdays.at(0)->isChecked());
        weekdays.at(2)->click();
        // Index 1 means every 2 weeks, which the query below depends on.
        QVERIFY(QMetaObject::invokeMethod(&form, "repeatsEverychanged", Q_ARG(int, 1)));
        button(form, "toDateButton")->click();
        auto* chooser = form.findChild<TimeChooser*>();
        QVERIFY(chooser);
        // The end must be set before accept(), which takes it over. It lies well after July, so
        // the range does not cut off the days expected below.
        chooser->setEndDateTime(QDateTime(QDate(2011, 12, 31), QTime(9, 0)));
        form.findChild<QDialog*>()->accept();
        form.close();
        QVERIFY(pool()->synchronizeToDatabase());

        Tavix::Recurrence* rule = todo->recurrence;
        QVERIFY(rule);
        const QVariantMap saved = storedRule(rule);
        QCOMPARE(saved.value("repeats").toInt(), 2);
        QCOMPARE(saved.value("repeats_on").toString(), QStringLiteral("1010000"));
        QCOMPARE(saved.value("repeats_every").toInt(), 2);
        QCOMPARE(saved.value("is_active").toInt(), 1);

        Tavix::Query* query = pool()->newQuery();
        // Narrows the query to this rule's occurrences, because the pool still holds tasks from
        // the other tests.
        query->recurrence = rule;
        query->recurring_only = true;
        query->active_from = QDateTime(QDate(2011, 7, 1), QTime(0, 0), Qt::UTC);
        query->active_to = QDateTime(QDate(2011, 7, 31), QTime(23, 59), Qt::UTC);
        query->execute();
        QList<QDate> days;
        // Copies plain dates out of the results, so nothing in the list depends on the query when
        // it is deleted at the end.
        for (const Tavix::Todo* occurrence : qAsConst(*query->results))
            days << occurrence->startDate(Tavix::Utc).date();
        // The comparison is about which days occur, so it does not rely on the order of the
        // results.
        std::sort(days.begin(), days.end());
        // Counting two weeks at a time from Monday 6 June gives 20 June, 4 July, 18 July and 1
        // August. Two of those weeks lie in July, each with its Monday and Wednesday; 11 and 25
        // July belong to skipped weeks.
        const QList<QDate> expected{QDate(2011, 7, 4), QDate(2011, 7, 6), QDate(2011, 7, 18), QDate(2011, 7, 20)};
        QCOMPARE(days, expected);
        pool()->deleteQuery(query);
    }
};

QTEST_MAIN(RecurrenceFormTest)
#include "recurrenceformtest.moc"
