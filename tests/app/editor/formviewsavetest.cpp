// What the task editor leaves in the store when it hides: the kept edit, the task put
// back as it was, or nothing at all. The store file is read after each hide.
#include "AlarmForm.h"
#include "Clock.h"
#include "FormatWords.h"
#include "EventWatcher.h"
#include "PopupWindow.h"
#include "FormViewFixture.h"
#include "IntervalText.h"
#include "LogCapture.h"
#include "Paths.h"
#include "RecurrenceForm.h"
#include "StoreProbe.h"
#include "TextureButton.h"
#include "TimeZoneDialog.h"
#include "TimeZoneMenu.h"

#include <QLabel>

using namespace FormViewFixture;

namespace {

const QString NewTask = QStringLiteral("%NEW TASK%");

QDateTime at(int daysFromNow, int hour, int minute = 0)
{
    return QDateTime(QDate::currentDate().addDays(daysFromNow), QTime(hour, minute));
}

int taskRows(int todoId)
{
    return rows(QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE todo_id = %1").arg(todoId));
}

void emptyTheRow()
{
    MultiFieldEntry* row = editor()->entry();
    for (int i = row->lineEditCount() - 1; i > 0; --i)
        row->removeLineEdit(row->lineEditAt(i));
    row->lineEditAt(0)->setText(QString());
}

// A task as the benchmark's stores hold them: the action "Call", a contact that the
// address book does not know, and a Field of the when type that no word of the format
// string names; dated, with an alarm.
Tavix::Todo* storeCallTask()
{
    Task task;
    task.fields = QStringList{"0=Call", "1=Field value", "2=Field value"};
    task.start = at(1, 8);
    task.end = at(1, 9);
    Tavix::Todo* todo = store(task);
    Tavix::Field* contact = todo->fields->at(1);
    contact->contact_id = QStringLiteral("QCONTACTLOCALID:7");
    contact->modified();
    addAlarm(todo, 900);
    return todo;
}

// The task's rows in the store file, read on a connection of their own: the task's row,
// then its Fields', its alarms' and its rule's rows, every column as text. Without the modification
// dates, only what the rows say.
QStringList storedRows(int todoId, bool withModificationDates)
{
    QStringList out;
    const QString file = Tavix::Paths::databaseFile();
    const QString id = QString::number(todoId);
    for (const QString& sql : {QStringLiteral("SELECT * FROM TODO_PROJECT WHERE todo_id = %1"),
                               QStringLiteral("SELECT * FROM FIELD WHERE todo_id = %1 ORDER BY field_id"),
                               QStringLiteral("SELECT * FROM ALARM WHERE todo_id = %1 ORDER BY alarm_id"),
                               QStringLiteral("SELECT * FROM RECURRENCE WHERE recurrence_id = "
                                              "(SELECT recurrence_id FROM TODO_PROJECT WHERE todo_id = %1)")}) {
        const bool fields = sql.contains(QLatin1String("FIELD"));
        if (!withModificationDates && !fields)
            continue;
        for (const QVariantMap& row : StoreProbe::rows(file, sql.arg(id))) {
            QStringList cells;
            for (auto it = row.cbegin(); it != row.cend(); ++it) {
                if (withModificationDates || it.key() != QLatin1String("last_mod_date"))
                    cells << it.key() + QLatin1Char('=') + it.value().toString();
            }
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

// What the user does in the editor before leaving it.
void act(const QString& steps)
{
    FormView* view = editor();
    for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("visitAll")) {
            for (int i = 0; i < view->entry()->lineEditCount(); ++i)
                QMetaObject::invokeMethod(view, "nthLineEditClicked", Q_ARG(int, i));
        } else if (step == QLatin1String("tapCall")) {
            // The action field selected and "Call" tapped in the quick actions: the contact
            // field is selected next and its value list comes up empty.
            QMetaObject::invokeMethod(view, "nthLineEditClicked", Q_ARG(int, 0));
            const QAbstractItemModel* model = child<QTableView>("actionsTableView")->model();
            const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("Call"), 1,
                                                       Qt::MatchExactly | Qt::MatchWrap | Qt::MatchRecursive);
            QVERIFY(!found.isEmpty());
            QMetaObject::invokeMethod(view, "setFieldText", Q_ARG(QModelIndex, found.first()));
        }
    }
    QApplication::processEvents();
}

} // namespace

class FormViewSaveTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareProgram();
        pool();
        home();
    }

    void init()
    {
        answerWith(QMessageBox::No);
    }

    void shouldKeepOrDropTasksWithAnEmptyRow_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("withAttachment");
        QTest::addColumn<bool>("byBackControl");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("kept");
        QTest::newRow("new, no attachment") << true << false << false << int(QMessageBox::No) << false << false;
        QTest::newRow("new with an attachment") << true << true << false << int(QMessageBox::No) << false << true;
        QTest::newRow("existing with an attachment, No") << false << true << false << int(QMessageBox::No) << true
                                                         << true;
        QTest::newRow("existing with an attachment, Yes") << false << true << false << int(QMessageBox::Yes) << true
                                                          << false;
        QTest::newRow("existing, back control, No") << false << false << true << int(QMessageBox::No) << true << true;
        QTest::newRow("existing, back control, Yes") << false << false << true << int(QMessageBox::Yes) << true
                                                     << false;
    }

    void shouldKeepOrDropTasksWithAnEmptyRow()
    {
        QFETCH(bool, isNew);
        QFETCH(bool, withAttachment);
        QFETCH(bool, byBackControl);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, kept);
        Task task;
        task.format = QStringLiteral("%0%");
        task.fields = QStringList{QStringLiteral("0=Call")};
        if (isNew)
            task.note = NewTask;
        Tavix::Todo* todo = store(task);
        const int todoId = todo->todo_id;
        if (withAttachment)
            addBinary(todo, QStringLiteral("Photo"));
        pool()->synchronizeToDatabase();
        answerWith(QMessageBox::StandardButton(answer));
        Window* window = open(todo);
        emptyTheRow();
        if (byBackControl)
            QCOMPARE(window->close(), !asked || answer == QMessageBox::Yes);
        else
            click("saveButton");
        QCOMPARE(taskRows(todoId), kept ? 1 : 0);
        const QStringList questions = askedTexts();
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (!asked)
            return;
        QVERIFY(questions.first().startsWith(QStringLiteral("Delete this task?")));
        QCOMPARE(questions.first().contains(QStringLiteral("Photo")), withAttachment);
        if (answer == QMessageBox::No) {
            // Back in the editor with nothing changed: the field still empty, the task whole.
            QVERIFY(editor()->isVisible());
            QCOMPARE(editor()->todo(), todo);
            QVERIFY(editor()->entry()->lineEditAt(0)->text().isEmpty());
            QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM BINARY WHERE todo_id = %1").arg(todoId)),
                     withAttachment ? 1 : 0);
            QCOMPARE(todo->fields->size(), 1);
            window->forceClose();
        }
    }

    void shouldLeaveNothingOfACancelledNewTask()
    {
        Task task;
        task.note = NewTask;
        task.start = at(1, 10);
        Tavix::Todo* todo = store(task);
        const int todoId = todo->todo_id;
        Tavix::Recurrence* rule = addRule(todo);
        const int ruleId = rule->recurrence_id;
        Tavix::Binary* photo = addBinary(todo, QStringLiteral("Photo"));
        pool()->synchronizeToDatabase();
        const int photoId = photo->binary_id;
        LogCapture log;
        open(todo, {photo});
        click("cancelButton");
        QCOMPARE(taskRows(todoId), 0);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM RECURRENCE WHERE recurrence_id = %1").arg(ruleId)), 0);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM BINARY WHERE binary_id = %1").arg(photoId)), 0);
        QCOMPARE(log.plainLines().filter(QStringLiteral("ERROR")), QStringList());
        // Which record the editor held is no news to the user.
        QCOMPARE(log.plainLines().filter(QStringLiteral("Task:")), QStringList());
        QCOMPARE(editor()->todo(), static_cast<Tavix::Todo*>(nullptr));
    }

    void shouldDropAnEmptiedInstanceButNotItsSeries()
    {
        Task task;
        task.start = at(1, 10);
        Tavix::Todo* todo = store(task);
        const int todoId = todo->todo_id;
        Tavix::Recurrence* rule = addRule(todo);
        answerWith(QMessageBox::Yes);
        open(todo);
        emptyTheRow();
        click("saveButton");
        QCOMPARE(taskRows(todoId), 0);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM RECURRENCE WHERE recurrence_id = %1").arg(rule->recurrence_id)), 1);
    }

    // The alarm keeps its distance to the start and its wall time in the task's zone, in
    // the store the background service rings from, not only in the editor's task.
    void shouldStoreTheAlarmWhereItFollowsItsTask_data()
    {
        QTest::addColumn<int>("before");      // the stored alarm, seconds before the start
        QTest::addColumn<int>("firstRow");    // picked in the alarm editor first; 0: none
        QTest::addColumn<QString>("taps");    // hour and minute buttons of the chooser
        QTest::addColumn<QString>("zone");    // picked in the zone dialog; empty: none
        QTest::addColumn<QDateTime>("alarm"); // wall time of the task's zone
        QTest::newRow("start moved") << 900 << 0 << "14h 30m" << "" << at(1, 14, 15);
        QTest::newRow("zone changed") << 900 << 0 << "" << "+05:30" << at(1, 11, 45);
        QTest::newRow("start moved, then the zone") << 900 << 0 << "14h 30m" << "+05:30" << at(1, 14, 15);
        // Half an hour before, picked while the start was still at 12:00.
        QTest::newRow("alarm picked, then the start moved") << 900 << 5 << "14h 30m" << "" << at(1, 14, 0);
        // Twenty minutes before: no row of the alarm editor.
        QTest::newRow("custom distance, start moved") << 1200 << 0 << "14h 30m" << "" << at(1, 14, 10);
    }

    void shouldStoreTheAlarmWhereItFollowsItsTask()
    {
        QFETCH(int, before);
        QFETCH(int, firstRow);
        QFETCH(QString, taps);
        QFETCH(QString, zone);
        QFETCH(QDateTime, alarm);
        Task task;
        task.start = at(1, 12);
        Tavix::Todo* todo = store(task);
        addAlarm(todo, before);
        open(todo);
        FormView* view = editor();
        AlarmForm* form = AlarmForm::instance();
        if (firstRow > 0) {
            view->alarmButtonClicked();
            form->setAlarmBefore(firstRow);
            Window::fromWidget(form)->hide();
        }
        if (!taps.isEmpty()) {
            QMetaObject::invokeMethod(view, "nthLineEditClicked", Q_ARG(int, 2));
            for (const QString& name : taps.split(QLatin1Char(' ')))
                view->timeChooser()->findChild<QAbstractButton*>(name)->click();
            QCOMPARE(todo->startDate(Tavix::Stored), at(1, 14, 30));
        }
        if (!zone.isEmpty()) {
            QMetaObject::invokeMethod(view, "timeZoneButtonClicked");
            auto* dialog = view->findChild<TimeZoneDialog*>();
            QVERIFY(dialog && dialog->isVisible());
            auto* menu = dialog->findChild<TimeZoneMenu*>();
            const int row = menu->items().indexOf(QRegularExpression(".*" + QRegularExpression::escape(zone) + ".*"));
            QVERIFY2(row >= 0, qPrintable(zone));
            menu->setCurrentIndex(row);
            emit static_cast<TextureButton*>(menu)->currentIndexChanged(row);
            dialog->done(QDialog::Rejected);
            QCOMPARE(todo->time_zone, zone);
        }
        const QDateTime alarmUtc = QDateTime(alarm.date(), alarm.time(), Qt::UTC)
                                       .addSecs(-Tavix::Entity::zoneOffset(todo->time_zone));
        // The alarm editor opened and left with its back control, as it showed the time.
        view->alarmButtonClicked();
        QVERIFY(form->isVisible());
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("alarmdate"))->text(),
                 IntervalText::wallTimeText(todo, alarmUtc));
        Window::fromWidget(form)->hide();
        click("saveButton");

        const QString stored =
            StoreProbe::cell(Tavix::Paths::databaseFile(),
                             QStringLiteral("SELECT alarm_time FROM ALARM WHERE todo_id = %1 AND is_deleted = 0")
                                 .arg(todo->todo_id))
                .toString();
        QCOMPARE(stored.left(16), alarmUtc.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    }

    // Five minutes before a start at 18:45 said 18:40 at 18:38 in the alarm editor; the
    // task is saved at 18:41: the store keeps what the alarm editor showed.
    void shouldStoreTheAlarmTimeTheAlarmEditorShowedWhenSavedLater()
    {
        // The task's zone is UTC: its wall times are instants.
        auto instant = [](int hour, int minute, int second = 0) {
            return QDateTime(QDate::currentDate().addDays(1), QTime(hour, minute, second), Qt::UTC);
        };
        Task task;
        task.start = at(1, 18, 45);
        Tavix::Todo* todo = store(task);
        addAlarm(todo, 900);
        Tavix::Clock::setFixed(instant(18, 38));
        open(todo);
        editor()->alarmButtonClicked();
        AlarmForm* form = AlarmForm::instance();
        form->setAlarmBefore(2);
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("alarmdate"))->text(),
                 IntervalText::wallTimeText(todo, instant(18, 40)));
        Window::fromWidget(form)->hide();
        Tavix::Clock::setFixed(instant(18, 41, 10));
        click("saveButton");
        Tavix::Clock::setFixed(QDateTime());

        QCOMPARE(StoreProbe::cell(Tavix::Paths::databaseFile(),
                                  QStringLiteral("SELECT alarm_time FROM ALARM WHERE todo_id = %1").arg(todo->todo_id))
                     .toString()
                     .left(16),
                 instant(18, 40).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    }

    void shouldRemoveTheAlarmOfATaskWithoutClockTime_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::newRow("whole day") << at(1, 0) << at(1, 23, 59);
        QTest::newRow("date removed") << QDateTime() << QDateTime();
    }

    void shouldRemoveTheAlarmOfATaskWithoutClockTime()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        Task task;
        task.start = at(1, 10);
        Tavix::Todo* todo = store(task);
        addAlarm(todo, 3600);
        open(todo);
        if (start.isValid()) {
            todo->setStartDate(start);
            todo->setEndDate(end);
        } else {
            editor()->entry()->nthLineEditClicked(2);
            emit editor()->entry()->removeDate();
        }
        click("saveButton");
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM ALARM WHERE todo_id = %1").arg(todo->todo_id)), 0);
    }

    void shouldKeepTheAlarmOffsetOfATaskInAnotherZone()
    {
        // The device is in Berlin, the task an hour and a half east of UTC+4.
        Task task;
        task.zone = QStringLiteral("+05:30");
        task.start = at(1, 10);
        Tavix::Todo* todo = store(task);
        addAlarm(todo, 3600);
        for (int round = 0; round < 2; ++round) {
            open(todo);
            QCOMPARE(AlarmForm::instance()->todo(), todo);
            click("saveButton");
        }
        QCOMPARE(todo->alarms->first()->alarmTime(Tavix::Utc).secsTo(todo->startDate(Tavix::Utc)), 3600);
    }

    void shouldPutEverythingBackOnCancel()
    {
        Task task;
        task.zone = QStringLiteral("+05:30");
        task.start = at(2, 10);
        task.end = at(2, 11);
        Tavix::Todo* todo = store(task);
        Tavix::Alarm* alarm = addAlarm(todo, 3600);
        Tavix::Recurrence* rule = addRule(todo);
        const QDateTime start = todo->startDate(Tavix::Utc);
        const QDateTime end = todo->endDate(Tavix::Utc);
        const QDateTime alarmTime = alarm->alarmTime(Tavix::Utc);
        const QDateTime rangeStart = rule->rangeStart(Tavix::Utc);
        const QDateTime rangeEnd = rule->rangeEnd(Tavix::Utc);

        open(todo);
        todo->setTimeZone(QStringLiteral("-03:00"));
        todo->setStartDate(at(3, 8));
        todo->setEndDate(at(3, 9));
        // The alarm turned off and moved in the alarm editor.
        editor()->alarmButtonClicked();
        QVERIFY(AlarmForm::instance()->isVisible());
        AlarmForm::instance()->findChild<QAbstractButton*>(QStringLiteral("alarmEnabled"))->click();
        AlarmForm::instance()->setAlarmBefore(1);
        Window::fromWidget(AlarmForm::instance())->hide();
        QVERIFY(!alarm->is_active);
        QVERIFY(alarm->alarmTime(Tavix::Utc) != alarmTime);
        rule->setRepeats(Tavix::Daily);
        rule->setRepeatsEvery(3);
        rule->setRangeEnd(at(90, 0));
        pool()->synchronizeToDatabase();
        click("cancelButton");

        QCOMPARE(todo->time_zone, QStringLiteral("+05:30"));
        QCOMPARE(todo->startDate(Tavix::Utc), start);
        QCOMPARE(todo->endDate(Tavix::Utc), end);
        QCOMPARE(todo->alarms->first()->alarmTime(Tavix::Utc), alarmTime);
        QVERIFY(todo->alarms->first()->is_active);
        QCOMPARE(int(rule->repeats), int(Tavix::Weekly));
        QCOMPARE(rule->repeats_on, QStringLiteral("1010000"));
        QCOMPARE(rule->repeats_every, 1);
        QCOMPARE(rule->rangeStart(Tavix::Utc), rangeStart);
        QCOMPARE(rule->rangeEnd(Tavix::Utc), rangeEnd);
        QCOMPARE(text(QStringLiteral("SELECT time_zone FROM TODO_PROJECT WHERE todo_id = %1").arg(todo->todo_id)),
                 QStringLiteral("+05:30"));
    }

    void shouldKeepEveryFieldOnSaveAndWriteNothingOnCancel_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("steps");
        for (const char* button : {"saveButton", "cancelButton"}) {
            const QString name = QString::fromLatin1(button).remove(QStringLiteral("Button"));
            QTest::addRow("%s, untouched", qPrintable(name)) << button << "";
            QTest::addRow("%s, every field visited", qPrintable(name)) << button << "visitAll";
            QTest::addRow("%s, the action tapped again", qPrintable(name)) << button << "tapCall visitAll";
        }
    }

    // Save keeps each Field with its type, value and contact (the rows are written again);
    // Cancel leaves every row of the task as it was, down to its modification time.
    void shouldKeepEveryFieldOnSaveAndWriteNothingOnCancel()
    {
        QFETCH(QString, button);
        QFETCH(QString, steps);
        const bool cancel = button == QLatin1String("cancelButton");
        Tavix::Todo* todo = storeCallTask();
        addRule(todo);
        const QStringList before = storedRows(todo->todo_id, cancel);
        QCOMPARE(before.size(), cancel ? 6 : 3);
        QTest::qWait(20); // a write now would carry another modification time
        open(todo);
        act(steps);
        click(qPrintable(button));
        QCOMPARE(storedRows(todo->todo_id, cancel), before);
    }

    void shouldAskAboutTheSeriesOnlyForARuleHeldAtLoad_data()
    {
        QTest::addColumn<bool>("heldAtLoad");
        QTest::addColumn<int>("questions");
        QTest::newRow("held at load") << true << 1;
        QTest::newRow("made in this edit") << false << 0;
    }

    void shouldAskAboutTheSeriesOnlyForARuleHeldAtLoad()
    {
        QFETCH(bool, heldAtLoad);
        QFETCH(int, questions);
        Task task;
        task.start = at(1, 10);
        Tavix::Todo* todo = store(task);
        if (heldAtLoad)
            addRule(todo);
        open(todo);
        if (!heldAtLoad)
            addRule(todo);
        answerWith(QMessageBox::No);
        click("saveButton");
        QCOMPARE(askedTexts().filter(QStringLiteral("part of a recurrence")).size(), questions);
    }

    // A rule made through the editor's recurrence button is written with its sample, so
    // that the home's strip lists it in this run and after a restart.
    void shouldKeepARuleMadeInTheEditorWithItsSample_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::newRow("new task") << true;
        QTest::newRow("stored task") << false;
    }

    void shouldKeepARuleMadeInTheEditorWithItsSample()
    {
        QFETCH(bool, isNew);
        Task task;
        task.start = at(1, 10);
        if (isNew)
            task.note = NewTask;
        Tavix::Todo* todo = store(task);
        const int todoId = todo->todo_id;
        open(todo);
        emit editor()->timeChooser()->timeStringChanged(QStringLiteral("Tomorrow 10:00"));
        answerWith(QMessageBox::Ok);
        QMetaObject::invokeMethod(editor(), "recurrenceButtonClicked");
        RecurrenceForm* form = RecurrenceForm::instance();
        QVERIFY(form->isVisible());
        QVERIFY(QMetaObject::invokeMethod(form, "enableButtonClicked"));
        QVERIFY(form->isSwitchedOn());
        QVERIFY(QMetaObject::invokeMethod(form, "recurrenceComboItemChanged", Q_ARG(int, 1))); // weekly
        QVERIFY(Window::fromWidget(form)->close());
        click("saveButton");

        // What the strip lists: the samples of the pool whose rule is switched on.
        auto listedRule = [](int ruleId) {
            for (const Tavix::Todo* sample : qAsConst(*pool()->samples)) {
                if (sample->recurrence && sample->recurrence->is_active && !sample->is_deleted
                    && sample->recurrence->recurrence_id == ruleId)
                    return true;
            }
            return false;
        };
        QVERIFY(todo->recurrence);
        QVERIFY(pool()->synchronizeToDatabase());
        const int ruleId = todo->recurrence->recurrence_id;
        QVERIFY(ruleId > 0);
        QVERIFY(listedRule(ruleId));
        // The stored rule names its sample, and the sample its rule.
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM RECURRENCE r JOIN TODO_PROJECT s ON s.todo_id = r.sample_id "
                                     "WHERE r.recurrence_id = %1 AND s.is_sample = 1 AND s.is_deleted = 0 "
                                     "AND r.is_deleted = 0 AND r.is_active = 1 AND s.recurrence_id = r.recurrence_id")
                          .arg(ruleId)),
                 1);
        QCOMPARE(rows(QStringLiteral("SELECT recurrence_id FROM TODO_PROJECT WHERE todo_id = %1").arg(todoId)), ruleId);
        // After a restart.
        QVERIFY(pool()->synchronizeFromDatabase());
        QVERIFY(listedRule(ruleId));

        // The next test starts on a store without this series.
        for (Tavix::Recurrence* rule : QList<Tavix::Recurrence*>(*pool()->recurrences))
            pool()->deleteRecurrence(rule);
        QVERIFY(pool()->synchronizeToDatabase());
    }

    void shouldSaveThroughTheBackControl()
    {
        Task task;
        task.note = NewTask;
        Tavix::Todo* todo = store(task);
        const int todoId = todo->todo_id;
        Window* window = open(todo);
        editor()->entry()->lineEditAt(1)->setText(QStringLiteral("Berta"));
        QVERIFY(window->close());
        QCOMPARE(taskRows(todoId), 1);
        QCOMPARE(text(QStringLiteral("SELECT note FROM TODO_PROJECT WHERE todo_id = %1").arg(todo->todo_id)),
                 todo->readableFormatString());
        QVERIFY(!todo->note.contains(NewTask));
    }

    void shouldTakeATapOnItsButtonsInAnActiveWindow_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("rowsLeft");
        QTest::newRow("Save keeps the new task") << "saveButton" << 1;
        QTest::newRow("Cancel drops it") << "cancelButton" << 0;
    }

    void shouldTakeATapOnItsButtonsInAnActiveWindow()
    {
        // A press hands the focus to the field being edited; the button keeps its click.
        QFETCH(QString, button);
        QFETCH(int, rowsLeft);
        Task task;
        task.note = NewTask;
        Tavix::Todo* todo = store(task);
        const int todoId = todo->todo_id;
        open(todo);
        QWidget* top = editor()->window();
        QApplication::setActiveWindow(top);
        QVERIFY(QTest::qWaitForWindowActive(top));
        auto* target = child<QPushButton>(qPrintable(button));
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          target->mapTo(top, target->rect().center()));
        QTRY_VERIFY(!editor()->isVisible());
        QCOMPARE(taskRows(todoId), rowsLeft);
    }

    void shouldShowTheKeptTaskAgainWhenOpenedWithoutOne()
    {
        Tavix::Todo* todo = store(Task());
        open(todo);
        click("saveButton");
        Window* window = FormView::edit(nullptr, home()->contentWidget());
        QCOMPARE(editor()->entry()->todo(), todo);
        QCOMPARE(editor()->entry()->lineEditAt(1)->text(), QStringLiteral("Anna"));
        window->hide();
    }

    // A new task from a slot: its words typed, the alarm turned on in the alarm editor and
    // left. Nothing of it reaches the store, whatever writes the store meanwhile (an
    // answer of the background service to another alarm), until the user saves or cancels.
    void shouldStoreANewTaskWithItsAlarmOnlyWhenSaved_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("stored");
        QTest::newRow("save") << "Water plants" << "saveButton" << 1;
        QTest::newRow("cancel") << "Feed the cat" << "cancelButton" << 0;
    }

    void shouldStoreANewTaskWithItsAlarmOnlyWhenSaved()
    {
        QFETCH(QString, words);
        QFETCH(QString, button);
        QFETCH(int, stored);
        FormView::installAsTaskEditor();
        const int alarmsBefore = rows(QStringLiteral("SELECT COUNT(*) FROM ALARM"));
        const QString halfMade =
            QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE note = '%NEW TASK%' OR format_string = ''");
        PopupWindow* chooser = PopupWindow::instance();
        chooser->setSlotTime(QDateTime(QDate::currentDate().addDays(2), QTime(14, 0)));
        chooser->show();
        chooser->findChild<QAbstractButton*>(QStringLiteral("todoButton"))->click();
        FormView* view = editor();
        QTRY_VERIFY(view->isVisible());
        QWidget* top = view->window();
        QApplication::setActiveWindow(top);
        QVERIFY(QTest::qWaitForWindowActive(top));
        // Taps and keys count once the editor has painted.
        QTRY_VERIFY(!EventWatcher::isBlocking());
        QVERIFY(view->todo());
        QCOMPARE(view->entry()->selectedIndex(), 0);
        QTest::keyClicks(view->entry()->lineEditAt(0), words);
        view->alarmButtonClicked();
        AlarmForm* form = AlarmForm::instance();
        QTRY_VERIFY(form->isVisible());
        form->findChild<QAbstractButton*>(QStringLiteral("alarmEnabled"))->click();
        Window::fromWidget(form)->hide();
        QTRY_VERIFY(!form->isVisible());
        QVERIFY(pool()->synchronizeToDatabase());
        QCOMPARE(rows(halfMade), 0);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM ALARM")), alarmsBefore);

        click(qPrintable(button));
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(rows(halfMade), 0);
        const QString format = Tavix::FormatWords::escape(words) + QStringLiteral(" %-1% ");
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE format_string = '%1'").arg(format)), stored);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM ALARM WHERE is_active = 1 AND todo_id IN "
                                     "(SELECT todo_id FROM TODO_PROJECT WHERE format_string = '%1')")
                          .arg(format)),
                 stored);
    }
};

QTEST_MAIN(FormViewSaveTest)
#include "formviewsavetest.moc"
