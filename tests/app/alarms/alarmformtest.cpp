// The alarm editor: the interval texts, the level table, loading a task's first alarm and
// what saving writes into the store.
#include "AlarmForm.h"
#include "AlarmsFixture.h"
#include "Clock.h"
#include "Dialogs.h"
#include "IntervalText.h"
#include "NativeWindow.h"
#include "NiceSlider.h"
#include "TextureButton.h"
#include "TimeChooser.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTimer>

using namespace AlarmsFixture;

namespace {

// The expected texts follow from this noon: one minute before is "Wed, Jun 15 11:59", one hour
// before 11:00.
const QDateTime taskStart(QDate(2011, 6, 15), QTime(12, 0), Qt::UTC);
// Now for the missed alarms: a task that started at 10:19 had its alarm at 10:04.
const QDateTime missedNow(QDate(2026, 12, 16), QTime(10, 30), Qt::UTC);
// Eleven minutes before missedNow, which is the -660 of the tables below.
const QDateTime missedStart(QDate(2026, 12, 16), QTime(10, 19), Qt::UTC);

// Null when the form has no such child. Callers use the result unchecked, so the name has to be
// one that shouldCarryTheFormsObjectNames lists.
TextureButton* button(AlarmForm& form, const char* name)
{
    return form.findChild<TextureButton*>(QLatin1String(name));
}

QString dateText(AlarmForm& form)
{
    return form.findChild<QLabel*>(QStringLiteral("alarmdate"))->text();
}

// The stored ALARM row of the task after the form saved it.
QVariantMap storedAlarm(const Tavix::Todo* todo)
{
    // A task without a stored alarm has no row here, so its values read as 0 or empty.
    return row(QStringLiteral("SELECT * FROM ALARM WHERE todo_id = %1 AND is_deleted = 0").arg(todo->todo_id));
}

// Formats to the second. Tests compare it with startsWith, which lets the stored text carry more
// after the seconds.
QString storedTime(const QDateTime& utc)
{
    return utc.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime utcOf(const QString& stored)
{
    QDateTime time = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // fromString yields a local time. setTimeSpec keeps the digits and only relabels them as UTC,
    // where a conversion would shift them on a device with an offset.
    time.setTimeSpec(Qt::UTC);
    return time;
}

QString storedTimeOf(const Tavix::Todo* todo)
{
    // 19 is the length of "yyyy-MM-dd HH:mm:ss"; what follows the seconds is cut, so the text can
    // be compared whole.
    return storedAlarm(todo).value("alarm_time").toString().left(19);
}

// Shows the form bound to the task as its opener does.
void open(AlarmForm& form, Tavix::Todo* todo)
{
    // Shown first and bound second. A failed QVERIFY returns from this helper alone, so the test
    // goes on with a form that has no task.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.setTodo(todo, -1);
}

// Taps the alarm's date and picks the wall time in the chooser that opens; Done takes it.
void chooseTime(AlarmForm& form, const QDateTime& wall)
{
    bool answered = false;
    // The timer runs before the click because a modal dialog may spin its own event loop inside
    // the click. Its ticks still arrive there and can answer the dialog.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Ticks before the dialog is up do nothing, and after the answer the flag stops a second
        // one. It is set before the click on Done, since ticks may go on until the dialog has
        // closed.
        if (!dialog || answered)
            return;
        answered = true;
        dialog->findChild<TimeChooser*>()->selectDateTime(wall);
        dialog->findChild<QPushButton*>(QStringLiteral("doneButton"))->click();
    });
    answer.start(10);
    auto* label = form.findChild<QLabel*>(QStringLiteral("alarmdate"));
    // The click goes to the form's native window at the label's centre in form coordinates. That
    // window exists once the form has been shown, so open() has to come first.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, label->mapTo(&form, label->rect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(answered, 30000);
    // Waits until the dialog has gone, so that the caller reads the form after the choice. Callers
    // look at currentTestFailed(), as a failure here does not end their test.
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

// A task starting that many seconds after missedNow, which becomes "now", with a stored
// alarm that many seconds before its start (-1: none).
Tavix::Todo* storeTodoAroundNow(int startFromNow, int storedBefore)
{
    // The clock is fixed before the task is stored and before the caller builds its form, so both
    // work from the same now. cleanup() releases it.
    Tavix::Clock::setFixed(missedNow);
    Tavix::Todo* todo = storeTodo(missedNow.addSecs(startFromNow));
    // 0 still stores an alarm, one at the start itself; a negative value leaves the task without
    // any.
    if (storedBefore >= 0)
        storeAlarm(todo, storedBefore, 0);
    return todo;
}

// What the user picks: "row N" of the first alarm's selector, "remind N" of the remind
// selector, "level N" on the slider, or "switch on".
void pickIn(AlarmForm& form, const QString& pick)
{
    // The part after the first blank: "row 4" gives 4. "switch on" gives 0, which its branch does
    // not use. A pick with an unknown first word ends in that last branch too and clicks the
    // switch.
    const int number = pick.section(QLatin1Char(' '), 1).toInt();
    if (pick.startsWith(QLatin1String("row")))
        form.setAlarmBefore(number);
    else if (pick.startsWith(QLatin1String("remind")))
        form.setSnoozeTime(number);
    else if (pick.startsWith(QLatin1String("level")))
        form.alarmSliderChanged(number);
    else
        button(form, "alarmEnabled")->click();
}

} // namespace

// Most tests store a fresh task, bind a form to it with setTodo, change something through the
// form's own methods or buttons, call saveAlarm and read the ALARM row back. The settings, the
// clock and the message box answerer are shared by the whole process, so init() and cleanup() set
// them anew around each test and each data row.
class AlarmFormTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { pool(); }

    void init()
    {
        // shouldLoadAnIntervalMissingFromTheSettingsAsNoRepeat removes an interval from this
        // shared object. Without the reset the later rows would move up: row 4 would be 30 minutes
        // instead of 15.
        Config* config = Config::instance();
        config->alarmIntervals = Config::defaultAlarmIntervals();
        // Before the tasks' start: their alarms are still to come.
        Tavix::Clock::setFixed(taskStart.addDays(-14));
    }

    void cleanup()
    {
        // Runs after a failed test too. The answerer has to go because the one in
        // shouldRefuseATimeThatHasPassed refers to a list local to that test.
        Tavix::Clock::setFixed(QDateTime());
        Dialogs::setAnswerer({});
    }

    void shouldCarryTheFormsObjectNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        // Pairs of object name and class name; each becomes a data row named after the object, so
        // a failure tells which child is meant.
        const char* const widgets[][2] = {{"label_3", "QLabel"},           {"alarmEnabled", "TextureButton"},
                                          {"alarmdate", "QLabel"},         {"label_2", "QLabel"},
                                          {"label_4", "QLabel"},           {"beforeSelector", "TextureButton"},
                                          {"snoozeIntervalSelector", "TextureButton"},
                                          {"horizontalSlider", "NiceSlider"}};
        for (const auto& widget : widgets)
            QTest::newRow(widget[0]) << widget[0] << widget[1];
    }

    void shouldCarryTheFormsObjectNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        AlarmForm form;
        QCOMPARE(form.objectName(), QStringLiteral("alarmForm"));
        QCOMPARE(kindOfChild(form, name), kind);
        // All layouts share one data row, so the message has to name the one that is missing.
        for (const char* layout : {"gridLayout", "verticalLayout", "horizontalLayout", "verticalLayout_2", "gridLayout_3"})
            QVERIFY2(form.findChild<QLayout*>(QLatin1String(layout)), layout);
    }

    void shouldNameIntervalsByTheirWholeUnit_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        const QStringList texts{"1 minute", "5 minutes", "10 minutes", "15 minutes", "30 minutes", "1 hour",
                                "2 hours", "6 hours", "12 hours", "1 day", "2 days", "4 days", "1 week", "2 weeks"};
        // Texts and defaults are matched by position: a default added or moved in Config needs its
        // text at the same place here. Row names count from 1, as row 0 of the selectors is not an
        // interval.
        const QList<QVariant> defaults = Config::defaultAlarmIntervals();
        for (int i = 0; i < defaults.size(); ++i)
            QTest::addRow("row %d", i + 1) << defaults.at(i).toInt() << texts.at(i);
        // The largest unit that fits is counted in whole numbers and the rest dropped: 5400 s is
        // 1.5 hours and reads "1 hour", 11 days read "1 week". Below a minute the count is 0, with
        // the plural.
        QTest::newRow("hour and a half") << 5400 << "1 hour";
        QTest::newRow("eleven days") << 11 * 86400 << "1 week";
        QTest::newRow("half a minute") << 30 << "0 minutes";
    }

    void shouldNameIntervalsByTheirWholeUnit()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(IntervalText::text(seconds), text);
    }

    void shouldOfferTheSettingsIntervalsInBothSelectors()
    {
        AlarmForm form;
        form.setTodo(storeTodo(taskStart), -1);
        QCOMPARE(button(form, "beforeSelector")->itemText(0), QStringLiteral("Custom time"));
        // Row 0 is no interval in either selector. "Custom time" is hidden from the list and
        // stands for an alarm that matches no row, while "No repeat" is an ordinary choice.
        QVERIFY(button(form, "beforeSelector")->isFirstItemHidden());
        QCOMPARE(button(form, "snoozeIntervalSelector")->itemText(0), QStringLiteral("No repeat"));
        QCOMPARE(button(form, "snoozeIntervalSelector")->itemText(14), QStringLiteral("2 weeks"));
        // The 14 default intervals and row 0.
        QCOMPARE(button(form, "beforeSelector")->count(), 15);
    }

    void shouldSelectAndStoreTheLevelsPair_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("remind");
        QTest::addColumn<int>("beforeSeconds");
        QTest::addColumn<int>("remindSeconds");
        // A level stands for one pair of intervals, given both as the selectors' texts and as
        // seconds: level 0 is 6 hours, 21600 s, before the start and a reminder every 30 minutes,
        // 1800 s.
        QTest::newRow("take it easy") << 0 << "6 hours" << "30 minutes" << 21600 << 1800;
        QTest::newRow("good to warn") << 1 << "2 hours" << "15 minutes" << 7200 << 900;
        QTest::newRow("important") << 2 << "1 hour" << "10 minutes" << 3600 << 600;
        QTest::newRow("insane") << 3 << "15 minutes" << "1 minute" << 900 << 60;
    }

    void shouldSelectAndStoreTheLevelsPair()
    {
        QFETCH(int, level);
        QFETCH(QString, before);
        QFETCH(QString, remind);
        QFETCH(int, beforeSeconds);
        QFETCH(int, remindSeconds);

        // Never shown, as the task editor uses it: the level must still be stored.
        AlarmForm form;
        Tavix::Todo* todo = storeTodo(taskStart);
        // -1 asks for no particular offset; the form then takes the task's stored alarm or, as
        // here, its defaults.
        form.setTodo(todo, -1);
        form.alarmSliderChanged(level);
        QCOMPARE(button(form, "beforeSelector")->currentText(), before);
        QCOMPARE(button(form, "snoozeIntervalSelector")->currentText(), remind);
        // The task had no alarm, so the form opened switched off; picking a level switches it on
        // as well.
        QVERIFY(button(form, "alarmEnabled")->isChecked());
        QCOMPARE(form.selectedLevel(), level);
        form.saveAlarm();

        const QVariantMap stored = storedAlarm(todo);
        // The snooze column holds the level and snooze_interval the seconds. For level 2 the row
        // reads 2, 600 and an alarm_time of 11:00, one hour before noon.
        QCOMPARE(stored.value("snooze").toInt(), level);
        QCOMPARE(stored.value("snooze_interval").toInt(), remindSeconds);
        QCOMPARE(stored.value("is_active").toInt(), 1);
        QVERIFY(stored.value("alarm_time").toString().startsWith(storedTime(taskStart.addSecs(-beforeSeconds))));
    }

    void shouldStoreTheSameLevelWhenShown()
    {
        AlarmForm form;
        Tavix::Todo* todo = storeTodo(taskStart);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.setTodo(todo, -1);
        // Level 2 sets 1 hour and 10 minutes. The next call changes the reminder alone, which
        // leaves a pair that belongs to no level: the knob disappears and -1 is stored.
        form.alarmSliderChanged(2);
        form.setSnoozeTime(5); // 30 minutes: no level has 1 hour with it
        // Lets the visible form handle its events and paint before the checks, so that painting
        // cannot bring a level back unnoticed.
        QApplication::processEvents();
        form.repaint();
        QCOMPARE(form.findChild<NiceSlider*>()->isKnobVisible(), false);
        form.saveAlarm();
        QCOMPARE(storedAlarm(todo).value("snooze").toInt(), -1);
    }

    void shouldOpenATaskWithoutAlarmSwitchedOff()
    {
        AlarmForm form;
        Tavix::Todo* todo = storeTodo(taskStart);
        form.setTodo(todo, -1);
        QVERIFY(!button(form, "alarmEnabled")->isChecked());
        // Without a stored alarm the form starts from row 1 before and row 0 to remind. It shows
        // the time this gives although the switch is off.
        QCOMPARE(button(form, "beforeSelector")->currentText(), QStringLiteral("1 minute"));
        QCOMPARE(button(form, "snoozeIntervalSelector")->currentText(), QStringLiteral("No repeat"));
        QVERIFY(!form.findChild<NiceSlider*>()->isKnobVisible());
        QCOMPARE(dateText(form), QStringLiteral("Wed, Jun 15 11:59"));

        form.saveAlarm();
        // Saving an alarm that is off still writes a row: inactive, without level or reminder, at
        // 11:59.
        QCOMPARE(todo->alarms->size(), 1);
        const QVariantMap stored = storedAlarm(todo);
        QCOMPARE(stored.value("is_active").toInt(), 0);
        QCOMPARE(stored.value("snooze").toInt(), -1);
        QCOMPARE(stored.value("snooze_interval").toInt(), 0);
        QVERIFY(stored.value("alarm_time").toString().startsWith(storedTime(taskStart.addSecs(-60))));
    }

    void shouldKeepACustomTime()
    {
        AlarmForm form;
        Tavix::Todo* todo = storeTodo(taskStart);
        // 2700 s are 45 minutes, which no row offers. The form shows "Custom time" and 11:15, and
        // saving must keep that instant instead of moving it to a nearby row.
        storeAlarm(todo, 2700, 600);
        form.setTodo(todo, -1);
        QCOMPARE(button(form, "beforeSelector")->currentText(), QStringLiteral("Custom time"));
        QCOMPARE(dateText(form), QStringLiteral("Wed, Jun 15 11:15"));
        form.saveAlarm();
        QVERIFY(storedAlarm(todo).value("alarm_time").toString().startsWith(storedTime(taskStart.addSecs(-2700))));
    }

    void shouldMoveTheAlarmToTheOffsetAsked()
    {
        AlarmForm form;
        Tavix::Todo* todo = storeTodo(taskStart);
        storeAlarm(todo, 7200, 0);
        // An offset of 0 or more would be seconds before the start. Here 3600 replaces the stored
        // 7200, so the alarm moves from 10:00 to 11:00.
        form.setTodo(todo, 3600);
        QCOMPARE(button(form, "beforeSelector")->currentText(), QStringLiteral("1 hour"));
        form.saveAlarm();
        QVERIFY(storedAlarm(todo).value("alarm_time").toString().startsWith(storedTime(taskStart.addSecs(-3600))));
    }

    void shouldShowALevelOnlyForItsExactPair_data()
    {
        QTest::addColumn<int>("remindRow");
        QTest::addColumn<int>("level");
        // Row 6, set below, is 1 hour. With row 3, 10 minutes, it is exactly level 2; with row 5,
        // 30 minutes, it is no level, although 1 hour and 30 minutes each occur in one.
        QTest::newRow("1 hour + 10 minutes") << 3 << 2;
        QTest::newRow("1 hour + 30 minutes") << 5 << -1;
    }

    void shouldShowALevelOnlyForItsExactPair()
    {
        QFETCH(int, remindRow);
        QFETCH(int, level);
        AlarmForm form;
        Tavix::Todo* todo = storeTodo(taskStart);
        // One minute before and no reminder: neither is the pair under test, so the result has to
        // come from the two calls below.
        storeAlarm(todo, 60, 0);
        form.setTodo(todo, -1);
        form.setAlarmBefore(6);
        form.setSnoozeTime(remindRow);
        QCOMPARE(form.findChild<NiceSlider*>()->isKnobVisible(), level >= 0);
        // Where no level fits, the hidden knob is all there is to check; the slider's value is not
        // looked at.
        if (level >= 0)
            QCOMPARE(form.findChild<NiceSlider*>()->value(), level);
        form.saveAlarm();
        QCOMPARE(storedAlarm(todo).value("snooze").toInt(), level);
    }

    void shouldSwitchOffAndOn()
    {
        AlarmForm form;
        Tavix::Todo* todo = storeTodo(taskStart);
        storeAlarm(todo, 3600, 600);
        form.setTodo(todo, -1);
        QVERIFY(button(form, "alarmEnabled")->isChecked());
        QCOMPARE(form.selectedLevel(), 2);

        button(form, "alarmEnabled")->click();
        QCOMPARE(dateText(form), QStringLiteral("Alarm disabled"));
        QVERIFY(!button(form, "beforeSelector")->isEnabled());
        QVERIFY(!button(form, "snoozeIntervalSelector")->isEnabled());
        // No level counts while the alarm is off, but the form keeps the pair: switching on again
        // brings back 11:00 and level 2 without another choice.
        QCOMPARE(form.selectedLevel(), -1);

        button(form, "alarmEnabled")->click();
        QCOMPARE(dateText(form), QStringLiteral("Wed, Jun 15 11:00"));
        QVERIFY(button(form, "beforeSelector")->isEnabled());
        QCOMPARE(form.selectedLevel(), 2);
    }

    void shouldLoadAnIntervalMissingFromTheSettingsAsNoRepeat()
    {
        // Removed before the form is built, so five minutes is missing however early the form
        // reads the settings.
        Config::instance()->alarmIntervals.removeAll(QVariant(300));
        AlarmForm form;
        Tavix::Todo* todo = storeTodo(taskStart);
        storeAlarm(todo, 3600, 300);
        form.setTodo(todo, -1);
        QCOMPARE(button(form, "snoozeIntervalSelector")->currentText(), QStringLiteral("No repeat"));
        form.saveAlarm();
        // Saving writes what the form shows, so the 300 s stored before are replaced by 0.
        QCOMPARE(storedAlarm(todo).value("snooze_interval").toInt(), 0);
    }

    void shouldBeSavedByItsOpenerWhenItsWindowHides()
    {
        Tavix::Todo* todo = storeTodo(taskStart);
        AlarmForm* form = AlarmForm::instance();
        // The instance is shared, so a task from an earlier use has to be dropped before this one
        // is bound.
        form->reset();
        form->setTodo(todo, -1);
        form->alarmSliderChanged(1);
        auto* window = new NativeWindow<AlarmForm>(form, nullptr);
        connect(window, &Window::hidden, form, &AlarmForm::saveAlarm);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // No row yet: choosing a level changes the form alone. The store is written once the
        // window hides and its signal calls saveAlarm.
        QCOMPARE(storedAlarm(todo).value("alarm_id").toInt(), 0);
        window->hide();

        // Polls, since the signal may arrive after hide() has returned. The other columns are read
        // afterwards from the finished row.
        QTRY_COMPARE(storedAlarm(todo).value("snooze").toInt(), 1);
        const QVariantMap stored = storedAlarm(todo);
        QCOMPARE(stored.value("is_active").toInt(), 1);
        QCOMPARE(stored.value("snooze_interval").toInt(), 900);
        QVERIFY(stored.value("alarm_time").toString().startsWith(storedTime(taskStart.addSecs(-7200))));
        delete window;
    }

    void shouldMoveAMissedAlarmToTheTimeChosen_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QDateTime>("wall");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("before");
        // The digits count, not the spec: they are taken as wall time in the task's zone. At
        // +05:30, 11:00 is stored as 05:30 UTC.
        const QDateTime today(missedNow.date(), QTime(11, 0), Qt::LocalTime);
        QTest::newRow("later today") << "+00:00" << true << today << "Wed, Dec 16 11:00" << "2026-12-16 11:00:00"
                                     << "Custom time";
        QTest::newRow("tomorrow, in the task's zone")
            << "+05:30" << true << today.addDays(1) << "Thu, Dec 17 11:00" << "2026-12-17 05:30:00" << "Custom time";
        // Choosing a time also switches an inactive alarm on; the test expects is_active 1 for
        // each row.
        QTest::newRow("switched off") << "+00:00" << false << today << "Wed, Dec 16 11:00" << "2026-12-16 11:00:00"
                                      << "Custom time";
    }

    void shouldMoveAMissedAlarmToTheTimeChosen()
    {
        QFETCH(QString, zone);
        QFETCH(bool, active);
        QFETCH(QDateTime, wall);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        QFETCH(QString, before);
        Tavix::Clock::setFixed(missedNow);
        Tavix::Todo* todo = storeTodo(missedStart, zone);
        storeAlarm(todo, 900, 0, active);
        AlarmForm form;
        open(form, todo);
        // An alarm that is off may show another text than its time, so the 10:04 of the missed
        // alarm is checked for active ones.
        if (active)
            QCOMPARE(dateText(form), IntervalText::wallTimeText(todo, missedStart.addSecs(-900)));

        chooseTime(form, wall);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(dateText(form), shown);
        QVERIFY(button(form, "alarmEnabled")->isChecked());
        QCOMPARE(button(form, "beforeSelector")->currentText(), before);
        form.saveAlarm();
        QCOMPARE(storedTimeOf(todo), stored);
        QCOMPARE(storedAlarm(todo).value("is_active").toInt(), 1);
    }

    void shouldRefuseATimeThatHasPassed()
    {
        Tavix::Clock::setFixed(missedNow);
        Tavix::Todo* todo = storeTodo(missedStart);
        storeAlarm(todo, 900, 0);
        QList<Dialogs::Request> told;
        // The request is recorded and answered with an empty value, as the box only tells
        // something. The list is local, so the answerer must not outlive this test.
        Dialogs::setAnswerer([&](const Dialogs::Request& request) {
            told << request;
            return QVariant();
        });
        AlarmForm form;
        open(form, todo);
        // 10:15 lies after the old alarm at 10:04 but before now, 10:30, and now is what decides.
        chooseTime(form, QDateTime(missedNow.date(), QTime(10, 15), Qt::LocalTime));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().text,
                 QStringLiteral("The time Wed, Dec 16 10:15 has passed. Choose a later time for the alarm."));
        // A refused time changes nothing: the form keeps 10:04, and saving stores it again even
        // though it has passed as well.
        QCOMPARE(dateText(form), QStringLiteral("Wed, Dec 16 10:04"));
        form.saveAlarm();
        QCOMPARE(storedTimeOf(todo), QStringLiteral("2026-12-16 10:04:00"));
    }

    void shouldNeverPickATimeThatHasPassed_data()
    {
        QTest::addColumn<int>("startFromNow"); // seconds
        QTest::addColumn<int>("storedBefore"); // seconds before the start; -1: no alarm
        QTest::addColumn<QString>("pick");     // "row N", "level N" or "switch on"
        QTest::addColumn<QString>("stored");
        // Start 12:00 less 15 minutes is 11:45, still to come, so it is taken as it is.
        QTest::newRow("start to come") << 5400 << 60 << "row 4" << "2026-12-16 11:45:00";
        // Start 10:40 less 15 minutes would be 10:25. That has passed while the start has not, so
        // the alarm falls on now, 10:30.
        QTest::newRow("start within the row") << 600 << 60 << "row 4" << "2026-12-16 10:30:00";
        // Once the start itself has passed, the interval counts forward from now: 10:30 plus 5
        // minutes. Level 3 adds its 15 minutes before, not its 1 minute reminder, and the switch
        // adds the default 1 minute.
        QTest::newRow("start passed, row") << -660 << 900 << "row 2" << "2026-12-16 10:35:00";
        QTest::newRow("start passed, level") << -660 << 3600 << "level 3" << "2026-12-16 10:45:00";
        QTest::newRow("start passed, no alarm yet") << -660 << -1 << "switch on" << "2026-12-16 10:31:00";
    }

    void shouldNeverPickATimeThatHasPassed()
    {
        QFETCH(int, startFromNow);
        QFETCH(int, storedBefore);
        QFETCH(QString, pick);
        QFETCH(QString, stored);
        Tavix::Todo* todo = storeTodoAroundNow(startFromNow, storedBefore);
        AlarmForm form;
        open(form, todo);
        pickIn(form, pick);
        // The shown text and the stored row are both checked against the same instant, so form and
        // store cannot drift apart.
        QCOMPARE(dateText(form), IntervalText::wallTimeText(todo, utcOf(stored)));
        form.saveAlarm();
        QCOMPARE(storedTimeOf(todo), stored);
    }

    void shouldRingAMissedAlarmAtItsRemindIntervalFromNow_data()
    {
        QTest::addColumn<int>("storedRemind");
        QTest::addColumn<int>("remindRow"); // -1: left as it was
        QTest::addColumn<QString>("stored");
        // Choosing a reminder for the alarm missed at 10:04 sets it to now plus that interval: row
        // 3 is 10 minutes and gives 10:40. Leaving the reminder alone or choosing "No repeat"
        // keeps 10:04.
        QTest::newRow("1 minute") << 0 << 1 << "2026-12-16 10:31:00";
        QTest::newRow("10 minutes") << 0 << 3 << "2026-12-16 10:40:00";
        QTest::newRow("left as it was") << 300 << -1 << "2026-12-16 10:04:00";
        QTest::newRow("no repeat") << 300 << 0 << "2026-12-16 10:04:00";
    }

    void shouldRingAMissedAlarmAtItsRemindIntervalFromNow()
    {
        QFETCH(int, storedRemind);
        QFETCH(int, remindRow);
        QFETCH(QString, stored);
        Tavix::Clock::setFixed(missedNow);
        Tavix::Todo* todo = storeTodo(missedStart);
        storeAlarm(todo, 900, storedRemind);
        AlarmForm form;
        open(form, todo);
        // -1 skips the call altogether, which differs from row 0: that is a choice of "No repeat".
        if (remindRow >= 0)
            form.setSnoozeTime(remindRow);
        QCOMPARE(dateText(form), IntervalText::wallTimeText(todo, utcOf(stored)));
        form.saveAlarm();
        QCOMPARE(storedTimeOf(todo), stored);
        QCOMPARE(storedAlarm(todo).value("is_active").toInt(), 1);
    }

    // A form left open while the clock runs: a time counted from now moves on with it, the
    // form shows where it went, and saving stores what the form shows at that moment, also
    // when the clock moved just before and nothing has looked at it since.
    void shouldShowAndStoreTheTimeAsTheClockRuns_data()
    {
        QTest::addColumn<int>("startFromNow"); // seconds
        QTest::addColumn<int>("storedBefore"); // seconds before the start
        QTest::addColumn<QString>("pick");     // "row N" or "remind N"
        QTest::addColumn<QString>("first");    // the time shown at once
        QTest::addColumn<int>("later");        // seconds the clock runs on
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("lookFirst"); // the form has looked at the clock before Save
        // The start at 10:37; five minutes before is 10:32, until 10:32 has passed.
        QTest::newRow("row, shown before saving") << 420 << 3600 << "row 2" << "2026-12-16 10:32:00" << 190
                                                  << "2026-12-16 10:34:00" << true;
        QTest::newRow("row, saved as the clock moved") << 420 << 3600 << "row 2" << "2026-12-16 10:32:00" << 190
                                                       << "2026-12-16 10:34:00" << false;
        // A missed alarm reminds ten minutes from now.
        QTest::newRow("remind interval") << -660 << 900 << "remind 3" << "2026-12-16 10:40:00" << 180
                                         << "2026-12-16 10:43:00" << true;
    }

    void shouldShowAndStoreTheTimeAsTheClockRuns()
    {
        QFETCH(int, startFromNow);
        QFETCH(int, storedBefore);
        QFETCH(QString, pick);
        QFETCH(QString, first);
        QFETCH(int, later);
        QFETCH(QString, stored);
        QFETCH(bool, lookFirst);
        Tavix::Todo* todo = storeTodoAroundNow(startFromNow, storedBefore);
        AlarmForm form;
        open(form, todo);
        pickIn(form, pick);
        QCOMPARE(dateText(form), IntervalText::wallTimeText(todo, utcOf(first)));

        Tavix::Clock::setFixed(missedNow.addSecs(later));
        // The form has to notice the new time without being touched, so the check polls. In the
        // row without this wait, saveAlarm itself has to catch up with the clock.
        if (lookFirst)
            QTRY_COMPARE(dateText(form), IntervalText::wallTimeText(todo, utcOf(stored)));
        form.saveAlarm();
        QCOMPARE(storedTimeOf(todo), stored);
        // Saving also refreshes the text, so the form shows the time that went into the store.
        QCOMPARE(dateText(form), IntervalText::wallTimeText(todo, utcOf(stored)));
    }

    void shouldForgetTheTaskOnReset()
    {
        AlarmForm form;
        form.setTodo(storeTodo(taskStart), -1);
        form.reset();
        // After a reset the date is empty and the selector is back at row 1, so nothing of the old
        // task shows when the form is bound again.
        QVERIFY(!form.todo());
        QVERIFY(dateText(form).isEmpty());
        QCOMPARE(button(form, "beforeSelector")->currentText(), QStringLiteral("1 minute"));
        form.saveAlarm(); // unbound: nothing to write, nothing to crash
    }
};

// The test class is declared in this source file, so its moc output has to be included after it.
QTEST_MAIN(AlarmFormTest)
#include "alarmformtest.moc"
