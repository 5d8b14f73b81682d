// The recurrence editor's controls: the kind chooser, the month pages, the exclusive
// week buttons, the range dialog and the every-N chooser.
#include "LogCapture.h"
#include "RecurrenceFixture.h"
#include "TimeChooser.h"

#include <QDialog>
#include <QStackedWidget>

using namespace RecurrenceFixture;

namespace {

// Searches below the days page only, so the week and pattern buttons stay out of the list. The
// list counts from zero: index 0 is day 1 and index 27 is day 28.
QList<TextureButton*> dayButtons(RecurrenceForm& form)
{
    return form.findChild<QWidget*>(QStringLiteral("monthDaysPage"))->findChildren<TextureButton*>();
}

// Closes the form and returns the stored repeat-on text of the task's rule.
QString savedText(RecurrenceForm& form, const Tavix::Todo* todo)
{
    // The order matters: closing makes the form put its choice into the rule, synchronizing writes
    // the rule to the database, and only then can the stored text be read back. A task left
    // without a rule gives "no rule".
    form.close();
    pool()->synchronizeToDatabase();
    return todo->recurrence ? storedRule(todo->recurrence).value("repeats_on").toString() : QStringLiteral("no rule");
}

} // namespace

// Drives the recurrence editor through its child widgets, found by object name, and checks what
// they show and what text ends up in the store. A test stores a task, with or without a rule,
// passes it to setTodo(), clicks, and closes the form. Choices stay in the form until it closes,
// so checks on the stored text go through savedText(), which closes the form first. The tests
// share one pool, and each makes its own task in it.
class RecurrenceFormControlTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { pool(); }

    void shouldCarryTheFormsObjectNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        // The tests find these widgets by name, so a renamed one fails in its own row here instead
        // of somewhere in the middle of another test.
        const char* const buttons[] = {"enableButton", "repeatEveryButton", "recurrenceButton", "fromDateButton",
                                       "toDateButton", "monthDaysButton", "monthPatternButton",
                                       "patternFirstDayButton", "patternSecondDayButton", "patternThirdDayButton",
                                       "patternFourthDayButton", "patternMonButton", "patternTueButton",
                                       "patternWedButton", "patternThuButton", "patternFriButton",
                                       "patternSatButton", "patternSunButton", "patternLastDayButton"};
        for (const char* name : buttons)
            QTest::newRow(name) << name << "TextureButton";
        for (const char* name : {"label", "label_2", "label_3", "label_4", "label_5", "label_6"})
            QTest::newRow(name) << name << "QLabel";
        for (const char* name : {"recurrenceStacketWidget", "weekStackedWidget", "monthStackedWidget"})
            QTest::newRow(name) << name << "QStackedWidget";
        for (const char* name : {"dayPage", "weekPage", "monthPage", "yearPage", "monthDaysPage", "monthPatternPage"})
            QTest::newRow(name) << name << "QWidget";
    }

    void shouldCarryTheFormsObjectNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        RecurrenceForm form;
        QCOMPARE(form.objectName(), QStringLiteral("RecurrenceForm"));
        QCOMPARE(kindOfChild(form, name), kind);
        // The four pages in their order, the pattern page second of the month pages.
        auto* pages = form.findChild<QStackedWidget*>(QStringLiteral("recurrenceStacketWidget"));
        QCOMPARE(pages->count(), 4);
        // Pages and kinds count alike: year is kind 3 in the chooser and page 3 in the stack, so
        // moving a page means moving the kind too.
        QCOMPARE(pages->widget(3)->objectName(), QStringLiteral("yearPage"));
        QCOMPARE(form.findChild<QStackedWidget*>(QStringLiteral("monthStackedWidget"))->widget(1)->objectName(),
                 QStringLiteral("monthPatternPage"));
    }

    void shouldClearTheWordWhenWeekIsChosen()
    {
        // The text stands for the second Tuesday. A leading 1 marks a month pattern, positions 1
        // to 5 are the weeks with 5 as the last one, 6 is the last day, and 7 to 13 are Monday to
        // Sunday. Here 2 and 8 are set.
        Tavix::Todo* todo = storeRecurringTodo(Tavix::Monthly, QStringLiteral("10100000100000"));
        RecurrenceForm form;
        form.setTodo(todo);
        chooseKind(form, 1);
        // Browsing writes nothing; the week's text replaces the month's only on leaving.
        QCOMPARE(todo->recurrence->repeats, Tavix::Monthly);
        QCOMPARE(todo->recurrence->repeats_on, QStringLiteral("10100000100000"));
        // Index 4 is Friday. The saved text holds nothing else, so moving an existing rule to week
        // preselects no weekday, whereas a new weekly rule starts with the task's own.
        weekdayButtons(form).at(4)->click();
        QCOMPARE(savedText(form, todo), QStringLiteral("0000100"));
    }

    void shouldOpenMonthOnTheDaysPage()
    {
        Tavix::Todo* todo = storeRecurringTodo(Tavix::Monthly, QStringLiteral("10100000100000"));
        RecurrenceForm form;
        form.setTodo(todo);
        // The stored rule is a pattern, so the form opens on the pattern page. Choosing month
        // afresh goes to the days page all the same.
        QCOMPARE(form.findChild<QStackedWidget*>(QStringLiteral("monthStackedWidget"))->currentIndex(), 1);
        chooseKind(form, 2);
        QCOMPARE(form.findChild<QStackedWidget*>(QStringLiteral("monthStackedWidget"))->currentIndex(), 0);
        QVERIFY(button(form, "monthDaysButton")->isChecked());
        QVERIFY(!button(form, "monthPatternButton")->isChecked());
    }

    void shouldSwitchOnWithAnyKind_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("kind");
        // The chooser counts kinds from 0, the rule stores them from 1.
        QTest::newRow("day") << 0 << 1;
        QTest::newRow("week") << 1 << 2;
        QTest::newRow("month") << 2 << 3;
        QTest::newRow("year") << 3 << 4;
    }

    void shouldSwitchOnWithAnyKind()
    {
        QFETCH(int, index);
        QFETCH(int, kind);
        Tavix::Todo* todo = storeTodo(QDateTime(QDate(2011, 6, 6), QTime(9, 0), Qt::UTC));
        BoxAnswers answers;
        RecurrenceForm form;
        form.setTodo(todo);
        chooseKind(form, index);
        // Week is complete without a click, because 2011-06-06 is a Monday and the new rule takes
        // over that weekday. Month gets day 1 clicked so that it does not close with an empty
        // pattern, which would raise a message box.
        if (index == 1)
            QVERIFY(weekdayButtons(form).at(0)->isChecked()); // the task's Monday
        if (index == 2)
            dayButtons(form).at(0)->click();
        form.close();
        QVERIFY(answers.titles().isEmpty());
        QVERIFY(todo->recurrence);
        QCOMPARE(int(todo->recurrence->repeats), kind);
        // The test does not press enableButton itself, so the rule must come out active from the
        // choice of a kind.
        QVERIFY(todo->recurrence->is_active);
    }

    void shouldMakeLastDayAndWeekdaysExcludeEachOther()
    {
        Tavix::Todo* todo = storeRecurringTodo(Tavix::Monthly, QStringLiteral("10100000100000"));
        RecurrenceForm form;
        form.setTodo(todo);
        // The last day of a month goes with neither a week nor a weekday, so this click has to
        // clear both parts of "2nd Tuesday".
        button(form, "patternLastDayButton")->click();
        QVERIFY(!button(form, "patternTueButton")->isChecked());
        QVERIFY(!button(form, "patternSecondDayButton")->isChecked());
        // A weekday chosen while the last day is checked replaces it and brings the 1st week
        // along, so the pattern is complete again after one click.
        button(form, "patternFriButton")->click();
        QVERIFY(button(form, "patternFirstDayButton")->isChecked());
        QVERIFY(!button(form, "patternLastDayButton")->isChecked());
        // The checked week stays checked; day buttons toggle.
        button(form, "patternFirstDayButton")->click();
        QVERIFY(button(form, "patternFirstDayButton")->isChecked());
        // Position 1 is the 1st week and position 11 is Friday.
        QCOMPARE(savedText(form, todo), QStringLiteral("11000000000100"));
    }

    void shouldToggleDayButtons()
    {
        // A leading 0 marks a list of month days, and position n stands for day n, so the text has
        // 29 characters for 28 days.
        const QString dayOne = QStringLiteral("01") + QString(27, QLatin1Char('0'));
        Tavix::Todo* todo = storeRecurringTodo(Tavix::Monthly, dayOne);
        RecurrenceForm form;
        form.setTodo(todo);
        TextureButton* third = dayButtons(form).at(2);
        // Two clicks must cancel out: day 3 may not turn up in the text saved at the end.
        third->click();
        QVERIFY(third->isChecked());
        third->click();
        QVERIFY(!third->isChecked());
        // Index 27 is day 28, the last character: "01", 26 zeros and "1" make 29.
        dayButtons(form).at(27)->click();
        QCOMPARE(savedText(form, todo), QStringLiteral("01") + QString(26, QLatin1Char('0')) + "1");
    }

    void shouldNotTurnDayFiveIntoTheLastWeek()
    {
        Tavix::Todo* todo = storeTodo(QDateTime(QDate(2011, 6, 6), QTime(9, 0), Qt::UTC));
        RecurrenceForm form;
        form.setTodo(todo);
        chooseKind(form, 2);
        // Day 5 sits at position 5 of the day list, and in a month pattern the same position means
        // the last week. If the flag survived the change of page, the rule would also fall in the
        // last week.
        dayButtons(form).at(4)->click();
        button(form, "monthPatternButton")->click();
        button(form, "patternTueButton")->click();
        button(form, "patternFirstDayButton")->click();
        // Only the pattern mark, the 1st week at position 1 and Tuesday at position 8 are set;
        // position 5 is clear.
        QCOMPARE(savedText(form, todo), QStringLiteral("11000000100000"));
    }

    void shouldCorrectAnEndBeforeTheStart()
    {
        Tavix::Todo* todo = storeRecurringTodo(Rule());
        RecurrenceForm form;
        form.setTodo(todo);
        button(form, "toDateButton")->click();
        // The end lies a month before the rule's start, 2011-06-01. It is moved to the day after
        // the start, 2011-06-02, and the start itself stays.
        form.findChild<TimeChooser*>()->setEndDateTime(QDateTime(QDate(2011, 5, 1), QTime(9, 0)));
        // Has to exist before accept(), because the correction is logged while the dialog closes.
        LogCapture log;
        form.findChild<QDialog*>()->accept();
        QVERIFY(log.contains(QStringLiteral("End date is invalid. Corrected date: \"2011 Jun 02\"")));
        QCOMPARE(button(form, "fromDateButton")->text(), Tavix::Pool::localizedLongDate(QDate(2011, 6, 1)));
        QCOMPARE(button(form, "toDateButton")->text(), Tavix::Pool::localizedLongDate(QDate(2011, 6, 2)));
    }

    void shouldKeepTheEndWhenOnlyTheStartChanges()
    {
        Tavix::Todo* todo = storeRecurringTodo(Rule());
        RecurrenceForm form;
        form.setTodo(todo);
        button(form, "fromDateButton")->click();
        auto* chooser = form.findChild<TimeChooser*>();
        chooser->setStartDateTime(QDateTime(QDate(2011, 7, 1), QTime(9, 0)));
        // Changes the end as well, to show that a dialog opened from the start button passes on
        // the start alone. The start arrives even though the dialog is rejected, and the end stays
        // at the rule's 31 December.
        chooser->setEndDateTime(QDateTime(QDate(2011, 7, 2), QTime(9, 0)));
        form.findChild<QDialog*>()->reject();
        QCOMPARE(button(form, "fromDateButton")->text(), Tavix::Pool::localizedLongDate(QDate(2011, 7, 1)));
        QCOMPARE(button(form, "toDateButton")->text(), Tavix::Pool::localizedLongDate(QDate(2011, 12, 31)));
    }

    void shouldOfferEveryOneToNinetyNine()
    {
        // No task is set, so the choosers must already be filled when the form is constructed. The
        // kinds are singular because the number starts at 1.
        RecurrenceForm form;
        QStringList expected;
        for (int n = 1; n <= 99; ++n)
            expected << QString::number(n);
        QCOMPARE(button(form, "repeatEveryButton")->items(), expected);
        QCOMPARE(button(form, "recurrenceButton")->items(), (QStringList{"day", "week", "month", "year"}));
    }

    void shouldShowTheHelpPageOfTheKind_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("page");
        // Day and year have nothing further to pick and share the plain page. Month expects the
        // days help, since choosing month opens the days page.
        QTest::newRow("day") << 0 << "qrc:/guide/screens/recurrence_plain.qml";
        QTest::newRow("week") << 1 << "qrc:/guide/screens/recurrence_week.qml";
        QTest::newRow("month") << 2 << "qrc:/guide/screens/recurrence_month_days.qml";
        QTest::newRow("year") << 3 << "qrc:/guide/screens/recurrence_plain.qml";
    }

    void shouldShowTheHelpPageOfTheKind()
    {
        QFETCH(int, index);
        QFETCH(QString, page);
        RecurrenceForm form;
        form.setTodo(storeTodo(QDateTime(QDate(2011, 6, 6), QTime(9, 0), Qt::UTC)));
        chooseKind(form, index);
        QCOMPARE(form.property("HelpOverlayQmlFile").toUrl(), QUrl(page));
    }
};

QTEST_MAIN(RecurrenceFormControlTest)
#include "recurrenceformcontroltest.moc"
