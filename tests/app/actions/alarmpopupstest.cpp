// The popups of the editor's options and of the home strip's rows: what they offer, what
// a tap changes in the store and what they tell their opener.
#include "Alarm.h"
#include "AlarmForm.h"
#include "AlarmPopup.h"
#include "LogCapture.h"
#include "PopupFixture.h"
#include "PopupLook.h"
#include "RecurrencePopup.h"
#include "ScreenCheck.h"
#include "Screenshots.h"
#include "TaskEditorEntry.h"
#include "TodoOptions.h"

#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>

using namespace PopupFixture;

namespace {

// The alarm is due at 08:45, fifteen minutes before the start storeTask() gives a task. It is
// written to the store before returning, so a test can look up its row at once.
Tavix::Alarm* addAlarm(Tavix::Todo* task)
{
    Tavix::Alarm* alarm = pool()->newAlarm();
    alarm->setAlarmTime(QDateTime(QDate(2030, 1, 7), QTime(8, 45), Qt::UTC));
    alarm->is_active = true;
    alarm->setTodo(task);
    pool()->synchronizeToDatabase();
    return alarm;
}

// The task itself serves as the sample of its rule, unlike in makeWeekly(), which makes a separate
// one. Tests reach the rule afterwards through task->recurrence.
Tavix::Todo* recurringTask(const QString& title)
{
    Tavix::Todo* task = storeTask(title, {});
    Tavix::Recurrence* rule = pool()->newRecurrence();
    rule->is_active = true;
    rule->setSample(task);
    pool()->synchronizeToDatabase();
    return task;
}

// Reads the row rather than alarm->is_active, so a test sees whether a change reached the store
// and not just the object in memory.
QVariant storedAlarmActive(const Tavix::Alarm* alarm)
{
    return sql(QStringLiteral("SELECT is_active FROM ALARM WHERE alarm_id = %1").arg(alarm->alarm_id)).value(0);
}

// Shows a popup over the stage's screen as the home window does.
bool show(Stage& stage, QWidget* popup)
{
    if (!QTest::qWaitForWindowExposed(stage.screen))
        return false;
    PopupManager::instance()->showPopup(popup);
    // Being visible is not enough: the popup must also be the manager's current one, since
    // Stage::closed() later waits for that to be cleared.
    return QTest::qWaitFor([popup] { return popup->isVisible() && PopupManager::currentPopup() == popup; });
}

void tap(QWidget* popup, const char* name)
{
    QWidget* widget = popup->findChild<QWidget*>(QLatin1String(name));
    QVERIFY2(widget && widget->isVisible(), name);
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, widget->rect().center()));
}

// How far each shown caption's words stand below their button, on the popup as it shows:
// "<caption> <gap>" for every caption nearer than the least gap.
QStringList cramped(QWidget* popup, const QList<QPair<const char*, const char*>>& columns, int least)
{
    QStringList near;
    for (const auto& column : columns) {
        auto* button = popup->findChild<QWidget*>(QLatin1String(column.first));
        auto* caption = popup->findChild<QLabel*>(QLatin1String(column.second));
        // Hidden captions are passed over, so a popup that does not offer Execute can be checked
        // with the same list of pairs.
        if (!button || !caption || !caption->isVisible())
            continue;
        const int buttonBottom = button->mapTo(popup, QPoint(0, button->height())).y();
        // Both edges are mapped to the popup so that they compare even under different parents. A
        // button ending at 84 and a caption whose contents start at 90 with a margin of 4 give a
        // gap of 10, which is listed when the least is 12.
        const int wordsTop = caption->mapTo(popup, caption->contentsRect().topLeft()).y() + caption->margin();
        if (wordsTop - buttonBottom < least)
            near << QStringLiteral("%1 %2").arg(caption->text()).arg(wordsTop - buttonBottom);
    }
    return near;
}

int panelWidth(QWidget* popup)
{
    return popup->findChild<QWidget*>(QStringLiteral("widget"))->width();
}

// A text exactly width pixels wide in the metrics, made of runs of two glyphs of the
// font; empty when no such pair adds up.
QString textOfWidth(const QFontMetrics& metrics, int width)
{
    const QString glyphs = QStringLiteral("Wmaeil.");
    for (QChar wide : glyphs) {
        for (QChar narrow : glyphs) {
            // Adds one wide glyph at a time and fills the rest with narrow ones. For 280 pixels
            // with glyphs of 25 and 6, none to three wide ones end at 276, 277, 278 and 279, and
            // four give 100 + 30 * 6 = 280. Each candidate is measured whole, so kerning is
            // counted.
            for (QString text; metrics.horizontalAdvance(text) <= width; text += wide) {
                QString filled = text;
                while (metrics.horizontalAdvance(filled + narrow) <= width)
                    filled += narrow;
                if (metrics.horizontalAdvance(filled) == width)
                    return filled;
            }
        }
    }
    return QString();
}

// The alarm row of the task as stored.
QVariantMap storedAlarmRow(const Tavix::Todo* task)
{
    QSqlQuery query = sql(QStringLiteral("SELECT is_active, snooze, snooze_interval FROM ALARM WHERE todo_id = %1")
                              .arg(task->todo_id));
    // The map holds its three keys even if the query found no row, so a map that is not empty
    // shows that this function has run.
    return {{"is_active", query.value(0)}, {"snooze", query.value(1)}, {"snooze_interval", query.value(2)}};
}

bool save(QWidget* popup, const QString& name)
{
    // The popup lies on the backdrop, which fades in over the screen: picture it faded in.
    QWidget* backdrop = popup->parentWidget();
    // A popup without a parent has no backdrop to wait for and goes straight on to the check.
    if (backdrop && !QTest::qWaitFor([backdrop] { return backdrop->property("opacity").toDouble() >= 1.0; }))
        return false;
    QApplication::processEvents();
    // The screen under the backdrop is dimmed on purpose: the popup's words must read.
    const QStringList problems = ScreenCheck::problems(popup);
    // The problems go to the log under the picture's name, because the caller's QVERIFY sees only
    // false. Nothing is saved in that case.
    if (!problems.isEmpty()) {
        qWarning().noquote() << name << problems.join(QLatin1Char('\n'));
        return false;
    }
    return Screenshots::save(popup->window(), name + QStringLiteral(".png"));
}

} // namespace

// The popups are single instances that outlive each test, so what one test sets on them is still
// there in the next. Tests that depend on a task therefore call setTodo() first, and those that
// show a popup build a Stage, whose destructor closes whatever is still open.
class AlarmPopupsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        pool();
        loadStarter();
    }

    void shouldAnnounceOnlyThePressedOptionAndHide()
    {
        QCOMPARE(TodoOptions::instance(), TodoOptions::instance());
        TodoOptions* options = TodoOptions::instance();
        // All three signals are watched, so the test also catches a button that announces a
        // neighbour's option along with its own.
        QSignalSpy alarm(options, &TodoOptions::alarmButtonClicked);
        QSignalSpy recurrence(options, &TodoOptions::recurrenceButtonClicked);
        QSignalSpy zone(options, &TodoOptions::timeZoneButtonClicked);
        Stage stage;
        QVERIFY(show(stage, options));
        QVERIFY(save(options, QStringLiteral("TodoOptions")));
        tap(options, "timeZoneButton");
        QCOMPARE(zone.count(), 1);
        QCOMPARE(alarm.count() + recurrence.count(), 0);
        QVERIFY(stage.closed() || !options->isVisible());
        QVERIFY(!options->isVisible());
    }

    void shouldHideOnEveryButtonWithoutReceivers_data()
    {
        QTest::addColumn<QString>("button");
        for (const char* name : {"alarmButton", "recurrenceButton", "timeZoneButton"})
            QTest::newRow(name) << name;
    }

    void shouldHideOnEveryButtonWithoutReceivers()
    {
        QFETCH(QString, button);
        TodoOptions* options = TodoOptions::instance();
        Stage stage;
        QVERIFY(show(stage, options));
        // The text made by qPrintable() lives until the end of this statement, which covers the
        // whole tap.
        tap(options, qPrintable(button));
        // Checked without waiting: the popup has to hide while the click is being handled, and
        // only the manager may need longer to let go of it.
        QVERIFY(!options->isVisible());
        QVERIFY(stage.closed() || !PopupManager::currentPopup());
    }

    void shouldShowEveryCaptionWholeAtTheLabelFont_data()
    {
        QTest::addColumn<QString>("popup");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("button");
        QTest::newRow("Set Alarm") << "TodoOptions" << "alarmLabel" << "alarmButton";
        QTest::newRow("Set Recurrence") << "TodoOptions" << "recurrenceLabel" << "recurrenceButton";
        QTest::newRow("Time Zone") << "TodoOptions" << "timeZoneLabel" << "timeZoneButton";
        QTest::newRow("Disable Recurrence") << "RecurrencePopup" << "disableLabel_3" << "disableButton_3";
        QTest::newRow("Edit Recurrence") << "RecurrencePopup" << "editRecurrenceLabel" << "editRecurrenceButton";
    }

    // A caption wraps between its words, never inside one, at the one size of the popups'
    // labels, under its button and inside the panel.
    void shouldShowEveryCaptionWholeAtTheLabelFont()
    {
        QFETCH(QString, popup);
        QFETCH(QString, caption);
        QFETCH(QString, button);
        // The casts give both branches the one type the conditional needs.
        QWidget* shown = popup == QLatin1String("TodoOptions") ? static_cast<QWidget*>(TodoOptions::instance())
                                                                : static_cast<QWidget*>(RecurrencePopup::instance());
        Stage stage;
        QVERIFY(show(stage, shown));
        auto* label = shown->findChild<QLabel*>(caption);
        QWidget* above = shown->findChild<QWidget*>(button);
        QWidget* panel = shown->findChild<QWidget*>(QStringLiteral("widget"));
        QVERIFY(label && above && panel);
        QVERIFY(label->wordWrap());
        QCOMPARE(label->font().pointSize(), PopupLook::labelFont().pointSize());
        const QFontMetrics metrics(label->font());
        const QRect room = label->contentsRect();
        // A label breaks its text at spaces, so a caption stays whole only if its longest single
        // word fits the width inside the label.
        for (const QString& word : label->text().split(QLatin1Char(' ')))
            QVERIFY2(metrics.horizontalAdvance(word) <= room.width(),
                     qPrintable(QStringLiteral("\"%1\" needs %2 px, has %3").arg(word).arg(metrics.horizontalAdvance(word)).arg(room.width())));
        // Lays the caption out again at the label's width and compares the height, which catches a
        // last line that would be cut off below.
        QVERIFY(metrics.boundingRect(room, Qt::TextWordWrap, label->text()).height() <= room.height());
        QVERIFY(panel->rect().contains(QRect(label->mapTo(panel, QPoint(0, 0)), label->size())));
        QVERIFY(panel->rect().contains(QRect(above->mapTo(panel, QPoint(0, 0)), above->size())));
        // center() rounds to whole pixels, so an even and an odd width on the same axis can differ
        // by one: 64 wide gives 31 and 66 wide gives 32.
        QVERIFY(qAbs(above->geometry().center().x() - label->geometry().center().x()) <= 1);
    }

    void shouldOfferExecuteOnlyForARunnableTask_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("width");
        QTest::newRow("executable") << "Call" << "@QCONTACTLOCALID:42" << false << 624;
        // A name typed by hand has no contact id, yet Execute is still offered, because the action
        // has a starter. The lack shows only on the tap, as
        // shouldReportAMissingArgumentAndStayUsable() checks.
        QTest::newRow("missing argument") << "Call" << "Anna typed by hand" << false << 624;
        // The fixture starter serves "Call" and not "Write", so the panel is 116 pixels narrower,
        // 508 instead of 624, without the Execute column.
        QTest::newRow("no starter") << "Write" << "@QCONTACTLOCALID:42" << false << 508;
        QTest::newRow("done") << "Call" << "@QCONTACTLOCALID:42" << true << 508;
        QTest::newRow("no action field") << "" << "@QCONTACTLOCALID:42" << false << 508;
        QTest::newRow("no fields") << "" << "" << false << 508;
    }

    void shouldOfferExecuteOnlyForARunnableTask()
    {
        QFETCH(QString, action);
        QFETCH(QString, contact);
        QFETCH(bool, done);
        QFETCH(int, width);
        QStringList fields;
        // An empty entry leaves the field out altogether instead of storing one with an empty
        // value, so the last row makes a task with no fields.
        if (!action.isEmpty())
            fields << "0=" + action;
        if (!contact.isEmpty())
            fields << "1=" + contact;
        Tavix::Todo* task = storeTask("%0% %1%", fields, done);
        addAlarm(task);
        Stage stage;
        AlarmPopup* popup = AlarmPopup::instance();
        popup->setTodo(task);
        QVERIFY(show(stage, popup));
        QCOMPARE(panelWidth(popup), width);
        // The expected width doubles as the expectation for the button: 624 is the panel with
        // Execute, 508 the one without.
        QCOMPARE(popup->findChild<QWidget*>(QStringLiteral("executeButton"))->isVisible(), width == 624);
        // One row for each of the two layouts saves a picture; the other rows would only repeat
        // them.
        if (QTest::currentDataTag() == QLatin1String("executable"))
            QVERIFY(save(popup, QStringLiteral("AlarmPopup")));
        if (QTest::currentDataTag() == QLatin1String("no starter"))
            QVERIFY(save(popup, QStringLiteral("AlarmPopup-noexecute")));
    }

    void shouldReportAMissingArgumentAndStayUsable()
    {
        Tavix::Todo* task = storeTask("%0% %1%", {"0=Call", "1=Anna typed by hand"});
        Tavix::Alarm* alarm = addAlarm(task);
        // Has to exist before the tap, so that the error box is answered at once with OK instead
        // of waiting for a user.
        Answers answers;
        Stage stage;
        AlarmPopup* popup = AlarmPopup::instance();
        popup->setTodo(task);
        QVERIFY(show(stage, popup));
        tap(popup, "executeButton");
        QVERIFY(answers.asked().join('\n').contains("Error: This task has no phone number to call."));
        QVERIFY(popup->isVisible());
        QVERIFY(!task->is_done);
        // The popup must still take taps after the error. Disable closes it and switches the alarm
        // off in the store.
        tap(popup, "disableButton");
        QVERIFY(stage.closed());
        QCOMPARE(storedAlarmActive(alarm).toInt(), 0);
    }

    void shouldKeepTheTaskAndItsAlarmWhenTheCallIsNotPlaced()
    {
        Tavix::Todo* task = storeCall();
        Tavix::Alarm* alarm = addAlarm(task);
        QObject* starter = loadStarter();
        // The dial launcher's page was left without a call: it said so on the page.
        starter->setProperty("result", false);
        starter->setProperty("reason", QStringLiteral("(page)"));
        Answers answers;
        Stage stage;
        AlarmPopup* popup = AlarmPopup::instance();
        popup->setTodo(task);
        QVERIFY(show(stage, popup));
        tap(popup, "executeButton");
        // A refusal with this reason brings up no box, unlike the missing argument above. The
        // popup stays, and neither the task nor its alarm changes, in memory or in the store.
        QVERIFY(answers.asked().isEmpty());
        QVERIFY(popup->isVisible());
        QVERIFY(!task->is_done);
        QCOMPARE(stored(task, "is_done").toInt(), 0);
        QCOMPARE(storedAlarmActive(alarm).toInt(), 1);
        // Back to a call that succeeds, the state the other tests expect of the shared starter.
        starter->setProperty("result", true);
        starter->setProperty("reason", QString());
        tap(popup, "disableButton");
        QVERIFY(stage.closed());
    }

    void shouldSetDoneOnceAndDisableOnlyTheFirstAlarm()
    {
        Tavix::Todo* task = storeTask("%0% %1%", {"0=Write", "1=@QCONTACTLOCALID:42"});
        Tavix::Alarm* first = addAlarm(task);
        Tavix::Alarm* second = addAlarm(task);
        Stage stage;
        AlarmPopup* popup = AlarmPopup::instance();
        QSignalSpy updated(popup, &AlarmPopup::updateMainWindow);
        popup->setTodo(task);
        QVERIFY(show(stage, popup));
        QPushButton* done = popup->findChild<QPushButton*>(QStringLiteral("doneButton"));
        done->click();
        // click() is used because it also reaches a button that is already hidden, where tap()
        // would fail on its visibility check. The second press must not announce a second change.
        done->click();
        QCOMPARE(updated.count(), 1);
        QVERIFY(task->is_done);
        QCOMPARE(stored(task, "is_done").toInt(), 1);
        QCOMPARE(storedAlarmActive(first).toInt(), 0);
        // Setting the task done switches off one alarm only; the one added later stays active.
        QCOMPARE(storedAlarmActive(second).toInt(), 1);
    }

    void shouldSaveTheEditedAlarmBeforeTheHomeRefreshes()
    {
        Tavix::Todo* task = storeTask("%0% %1%", {"0=Write", "1=@QCONTACTLOCALID:42"});
        addAlarm(task);
        Stage stage;
        AlarmPopup* popup = AlarmPopup::instance();
        QVariantMap storedAtRefresh;
        QObject refreshes;
        // The popup outlives this test, so the connection is tied to refreshes: it ends when that
        // object goes, before the map the lambda writes to. Reading the store inside the handler
        // shows what the home would find at the moment it is told to refresh.
        connect(popup, &AlarmPopup::updateMainWindow, &refreshes, [&] { storedAtRefresh = storedAlarmRow(task); });
        popup->setTodo(task);
        QVERIFY(show(stage, popup));
        tap(popup, "alarmButton");
        QVERIFY(stage.closed());

        AlarmForm* form = AlarmForm::instance();
        QTRY_COMPARE(Window::currentWindow()->contentWidget(), static_cast<QWidget*>(form));
        QCOMPARE(form->todo(), task);
        // Position 3 is expected in the store as snooze 3 with snooze_interval 60. Until the
        // form's window is hidden nothing may be announced, hence the check that the map is still
        // empty.
        form->alarmSliderChanged(3);
        QVERIFY(storedAtRefresh.isEmpty());
        // Hiding the window is what ends the editing. If the signal came before the saving, the
        // row read in the handler would still hold the old snooze values.
        Window::currentWindow()->hide();

        QTRY_VERIFY(!storedAtRefresh.isEmpty());
        QCOMPARE(storedAtRefresh.value("snooze").toInt(), 3);
        QCOMPARE(storedAtRefresh.value("snooze_interval").toInt(), 60);
        QCOMPARE(storedAtRefresh.value("is_active").toInt(), 1);
    }

    void shouldOpenTheTaskEditorOnEditTask()
    {
        Tavix::Todo* task = storeTask("%0% %1%", {"0=Write", "1=@QCONTACTLOCALID:42"});
        addAlarm(task);
        Tavix::Todo* opened = nullptr;
        Window* editor = nullptr;
        // Puts a plain window in place of the task editor and notes which task it was asked for.
        // The lambda refers to locals, so the opener is taken back at the end of the test.
        TaskEditorEntry::setOpener([&](Tavix::Todo* todo, const QList<Tavix::Binary*>&, Window* parent) {
            opened = todo;
            editor = new NativeWindow<QWidget>(parent);
            editor->show();
            return editor;
        });
        Stage stage;
        AlarmPopup* popup = AlarmPopup::instance();
        QSignalSpy updated(popup, &AlarmPopup::updateMainWindow);
        popup->setTodo(task);
        QVERIFY(show(stage, popup));
        tap(popup, "editButton");
        QVERIFY(stage.closed());
        QCOMPARE(opened, task);
        // Opening the editor changes nothing yet, so the home is told to refresh only once the
        // editor's window has been hidden.
        QCOMPARE(updated.count(), 0);
        editor->hide();
        QTRY_COMPARE(updated.count(), 1);
        TaskEditorEntry::setOpener({});
    }

    void shouldCutALongTitleToTheVisiblePanel()
    {
        Tavix::Todo* task = storeTask(QString(80, QLatin1Char('W')), {});
        addAlarm(task);
        Stage stage;
        AlarmPopup* popup = AlarmPopup::instance();
        popup->setTodo(task);
        QVERIFY(show(stage, popup));
        auto* title = popup->findChild<QLabel*>(QStringLiteral("label"));
        QVERIFY(title->text().endsWith("..."));
        // The end of the words themselves, not of the label, which may be wider than its text.
        // Words starting at 100 and 450 wide end at 550, and that must not pass the panel's right
        // edge.
        const int right = title->mapTo(popup, QPoint(title->margin(), 0)).x()
            + QFontMetrics(title->font()).horizontalAdvance(title->text());
        QVERIFY(right <= popup->findChild<QWidget*>(QStringLiteral("widget"))->geometry().right());
    }

    void shouldWarnWhenThereIsNoAlarmToDisable()
    {
        Tavix::Todo* task = storeTask("Bare task", {});
        Stage stage;
        AlarmPopup* popup = AlarmPopup::instance();
        popup->setTodo(task);
        QVERIFY(show(stage, popup));
        // Capturing starts only now, so the warning found must come from this click and not from
        // setting the task or showing the popup.
        LogCapture log;
        popup->findChild<QPushButton*>(QStringLiteral("disableButton"))->click();
        QVERIFY(log.contains("has no alarm to switch off"));
        // With nothing to switch off the popup still closes, as it does after a successful
        // Disable.
        QVERIFY(stage.closed());
    }

    void shouldDisableARecurrenceOnceAndStoreIt_data()
    {
        QTest::addColumn<QString>("secondTap");
        // The first press is Disable in both rows; the second comes when the popup has already
        // begun to close.
        QTest::newRow("Disable twice") << "disableButton_3";
        QTest::newRow("Disable then Edit") << "editRecurrenceButton";
    }

    void shouldDisableARecurrenceOnceAndStoreIt()
    {
        QFETCH(QString, secondTap);
        Tavix::Todo* task = recurringTask("Water the plants");
        Stage stage;
        RecurrencePopup* popup = RecurrencePopup::instance();
        QSignalSpy updated(popup, &RecurrencePopup::updateMainWindow);
        QSignalSpy hiding(popup, &RecurrencePopup::hiding);
        popup->setTodo(task);
        QVERIFY(show(stage, popup));
        if (secondTap == QLatin1String("disableButton_3"))
            QVERIFY(save(popup, QStringLiteral("RecurrencePopup")));
        popup->findChild<QPushButton*>(QStringLiteral("disableButton_3"))->click();
        // This press must have no effect of its own, whichever button it is: one update and one
        // hiding are counted for the two.
        popup->findChild<QPushButton*>(secondTap)->click();
        QCOMPARE(updated.count(), 1);
        QCOMPARE(hiding.count(), 1);
        QVERIFY(!task->recurrence->is_active);
        QCOMPARE(sql(QStringLiteral("SELECT is_active FROM RECURRENCE WHERE recurrence_id = %1")
                         .arg(task->recurrence->recurrence_id))
                     .value(0)
                     .toInt(),
                 0);
        QVERIFY(stage.closed());
    }

    void shouldCloseOnATapBesideThePanelOnly()
    {
        Tavix::Todo* task = recurringTask("Feed the cat");
        Stage stage;
        RecurrencePopup* popup = RecurrencePopup::instance();
        QSignalSpy updated(popup, &RecurrencePopup::updateMainWindow);
        QSignalSpy hiding(popup, &RecurrencePopup::hiding);
        popup->setTodo(task);
        QVERIFY(show(stage, popup));
        QWidget* panel = popup->findChild<QWidget*>(QStringLiteral("widget"));
        // Four pixels inside the panel's lower right corner, clear of the buttons: a click on the
        // panel's bare ground must leave the popup open.
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(panel->width() - 4, panel->height() - 4));
        QVERIFY(popup->isVisible());
        // The popup reaches beyond its panel, so its own corner at 2,2 lies beside the panel.
        // Closing this way announces hiding but no update, because the rule was not touched.
        QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QCOMPARE(hiding.count(), 1);
        QCOMPARE(updated.count(), 0);
        QVERIFY(task->recurrence->is_active);
        QVERIFY(stage.closed());
    }

    void shouldShortenATitleExactlyAsWideAsTheLabel()
    {
        RecurrencePopup* popup = RecurrencePopup::instance();
        auto* title = popup->findChild<QLabel*>(QStringLiteral("label_3"));
        // The exact text below is built for this width, so a changed label is reported here and
        // not as a puzzling title further down.
        QCOMPARE(title->width(), 280);
        const QFontMetrics metrics(title->font());
        const QString exact = textOfWidth(metrics, 280);
        QVERIFY2(!exact.isEmpty(), "no text of exactly 280 pixels");

        popup->setTodo(recurringTask(exact));
        // The limit is strict: 280 pixels of text in a label of 280 are already shortened, and the
        // result with its dots must come out narrower. One glyph less stays as it is. setTodo()
        // sets the title without the popup being shown.
        QVERIFY(title->text().endsWith("..."));
        QVERIFY(metrics.horizontalAdvance(title->text()) < 280);

        const QString narrower = exact.chopped(1);
        popup->setTodo(recurringTask(narrower));
        QCOMPARE(title->text(), narrower);
    }

    void shouldShowThePlaceholderTitleAfterALanguageChange()
    {
        RecurrencePopup* popup = RecurrencePopup::instance();
        popup->setTodo(recurringTask("Call the plumber"));
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers at once and does not take ownership, so the event can live on the
        // stack. Handling it writes the placeholder over the title that setTodo() had set.
        QApplication::sendEvent(popup, &change);
        QCOMPARE(popup->findChild<QLabel*>(QStringLiteral("label_3"))->text(), QStringLiteral("TextLabel"));
    }

    void shouldWorkAgainWhenShownAgain()
    {
        RecurrencePopup* popup = RecurrencePopup::instance();
        QSignalSpy updated(popup, &RecurrencePopup::updateMainWindow);
        // Whatever keeps a second press from counting within one showing has to be reset for the
        // next. The spy lives through both rounds, so it must read 1 and then 2.
        for (int showing = 0; showing < 2; ++showing) {
            Tavix::Todo* task = recurringTask(QStringLiteral("Showing %1").arg(showing));
            Stage stage;
            popup->setTodo(task);
            QVERIFY(show(stage, popup));
            tap(popup, "disableButton_3");
            QVERIFY(stage.closed());
            QVERIFY(!task->recurrence->is_active);
            QCOMPARE(updated.count(), showing + 1);
        }
    }

    void shouldKeepAMenuActionDisabledBeforeThePopup()
    {
        Tavix::Todo* task = recurringTask("Pay rent");
        Stage stage;
        // The screen's menu bar, a direct child where its window finds it.
        auto* bar = new QMenuBar(stage.screen);
        QCOMPARE(stage.window->menuBar(), bar);
        QAction* off = bar->addAction(QStringLiteral("Off"));
        QAction* on = bar->addAction(QStringLiteral("On"));
        // Switched off before the popup opens, since the popup disables the menu while it is up
        // and must put back what it found. Simply enabling every action on closing would turn this
        // one on.
        off->setEnabled(false);
        RecurrencePopup* popup = RecurrencePopup::instance();
        popup->setTodo(task);
        QVERIFY(show(stage, popup));
        QVERIFY(!on->isEnabled());
        QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QVERIFY(stage.closed());
        QVERIFY(on->isEnabled());
        QVERIFY(!off->isEnabled());
    }

    // A caption reads as its button's: below it with a clear gap, never on its edge.
    void shouldKeepEveryCaptionClearOfItsButton()
    {
        // A call with a chosen contact keeps Execute visible, so its caption is measured too and
        // not passed over as hidden.
        Tavix::Todo* task = storeCall();
        addAlarm(task);
        const QList<QPair<QWidget*, QList<QPair<const char*, const char*>>>> popups{
            {TodoOptions::instance(),
             {{"alarmButton", "alarmLabel"}, {"recurrenceButton", "recurrenceLabel"}, {"timeZoneButton", "timeZoneLabel"}}},
            {AlarmPopup::instance(),
             {{"executeButton", "executeLabel"}, {"disableButton", "disableLabel"}, {"editButton", "editLabel"},
              {"doneButton", "doneLabel"}, {"alarmButton", "alarmLabel"}}},
            {RecurrencePopup::instance(),
             {{"disableButton_3", "disableLabel_3"}, {"editRecurrenceButton", "editRecurrenceLabel"}}}};
        AlarmPopup::instance()->setTodo(task);
        RecurrencePopup::instance()->setTodo(recurringTask("Water the plants"));
        for (const auto& popup : popups) {
            // A fresh Stage for each popup, so that one is closed and its window gone before the
            // next is shown. The tap at 2,2 lands beside the panel and closes the popup without
            // changing the task.
            Stage stage;
            QVERIFY(show(stage, popup.first));
            const QStringList near = cramped(popup.first, popup.second, 12);
            QVERIFY2(near.isEmpty(), qPrintable(popup.first->objectName() + QLatin1String(": ") + near.join(", ")));
            QTest::mouseClick(popup.first, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
            QVERIFY(stage.closed());
        }
    }
};

QTEST_MAIN(AlarmPopupsTest)
#include "alarmpopupstest.moc"
