// The road from the calendar through a task block's popup into the editor and back: the
// windows it came from stay on screen whichever way the editor closes.
#include "CalendarContent.h"
#include "CalendarContentPager.h"
#include "CalendarDayView.h"
#include "CalendarWeekView.h"
#include "CalendarFixture.h"
#include "CalendarWidget.h"
#include "DayWidget.h"
#include "EventWatcher.h"
#include "FormView.h"
#include "GraphicsWindow.h"
#include "LineEdit.h"
#include "MultiFieldEntry.h"
#include "NativeWindow.h"
#include "PopupManager.h"
#include "PopupWindow.h"
#include "Recurrence.h"
#include "SqliteConnector.h"
#include "Startup.h"
#include "TodoPopupWindow.h"
#include "TodoWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSqlQuery>

using namespace CalendarFixture;

namespace {

const QDate Today(2026, 5, 13);

void fillDay(Tavix::Pool* pool)
{
    Tavix::Todo* task = pool->newTodo();
    task->note = QStringLiteral("Team stand-up");
    task->format_string = task->note + QStringLiteral(" %-1%");
    task->setStartDate(at(Today, 9).toUTC());
    task->setEndDate(at(Today, 10).toUTC());
    // Watering every Monday at 7:00, as the recurrence editor leaves it: a sample, a rule
    // and no instance stored yet.
    Tavix::Todo* sample = pool->newSample();
    sample->note = QStringLiteral("Water the garden");
    sample->format_string = sample->note + QStringLiteral(" %-1%");
    sample->setStartDate(at(Today.addDays(-2), 7).toUTC());
    sample->setEndDate(at(Today.addDays(-2), 7, 30).toUTC());
    Tavix::Recurrence* rule = pool->newRecurrence();
    rule->is_active = true;
    rule->repeats = Tavix::Daily;
    rule->repeats_every = 7;
    rule->setSample(sample);
    rule->range_start = sample->start_date;
    rule->range_end = sample->start_date.addYears(1);
}

// The stored instances of the series on the day, with their done flags.
QList<bool> storedInstancesOn(const QDate& day)
{
    QSqlQuery stored(*Tavix::Pool::instance()->connector->getQSqlDatabase());
    stored.exec(QStringLiteral("SELECT is_done FROM TODO_PROJECT WHERE is_sample = 0 AND is_deleted = 0 "
                               "AND recurrence_id > 0 AND start_date LIKE '%1%'")
                    .arg(at(day, 7).toUTC().date().toString(Qt::ISODate)));
    QList<bool> flags;
    while (stored.next())
        flags << stored.value(0).toBool();
    return flags;
}

struct TypedDateCase
{
    QDateTime start;
    QString format;
};

bool shownOnScreen(QWidget* widget)
{
    return widget && widget->isVisible() && !(widget->windowState() & Qt::WindowMinimized);
}

} // namespace

class CalendarEditRoadTest : public QObject
{
    Q_OBJECT

    NativeWindow<QWidget>* home = nullptr;
    GraphicsWindow<CalendarWidget>* calendarWindow = nullptr;

    CalendarWidget* calendar() const { return calendarWindow->content(); }

    DayWidget* dayColumn() const
    {
        auto* view = qobject_cast<CalendarDayView*>(calendar()->pager()->pages().at(1)->view());
        return view ? view->dayWidget() : nullptr;
    }

    // The day view of today, reached as a user goes: the week, then today's column.
    void openToday()
    {
        calendar()->weekMode();
        auto* week = qobject_cast<CalendarWeekView*>(calendar()->pager()->pages().at(1)->view());
        QVERIFY(week);
        tap(week->dayWidgets().at(Today.dayOfWeek() - 1), at(Today, 12));
        QTRY_COMPARE(calendar()->currentMode(), DayMode);
    }

    void tap(DayWidget* day, const QDateTime& time)
    {
        QVERIFY(day);
        calendar()->dayClickedGesture(day, day->mapTo(calendar(), QPoint(20, day->yForTime(time))));
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        Startup::prepareApplication();
        FormView::installAsTaskEditor();
        Tavix::Clock::setFixed(at(Today, 9, 20));
        fillStore(fillDay);
        home = new NativeWindow<QWidget>(nullptr);
        home->content()->setWindowTitle(QStringLiteral("Home"));
        home->content()->resize(800, 424);
        home->show();
        calendarWindow = new GraphicsWindow<CalendarWidget>(home);
        calendarWindow->show();
        QTRY_VERIFY(Window::currentWindow() == calendarWindow);
        QVERIFY(QTest::qWaitForWindowExposed(calendarWindow->topLevelWidget()));
    }

    void init()
    {
        // The calendar stays open between the roads, as it does for a user: each road
        // starts again from its month.
        while (Window::currentWindow() && Window::currentWindow() != calendarWindow)
            Window::currentWindow()->close();
        QCoreApplication::processEvents();
        QCOMPARE(Window::currentWindow(), calendarWindow);
    }

    void cleanup()
    {
        PopupManager::instance()->closePopup();
        QCoreApplication::processEvents();
    }

    void cleanupTestCase()
    {
        delete home;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Tavix::Clock::setFixed(QDateTime());
        delete Tavix::Pool::instance();
    }

    void shouldShowTheCalendarAgainWhenTheEditorOpenedFromItsPopupCloses_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("save") << QStringLiteral("saveButton");
        QTest::newRow("cancel") << QStringLiteral("cancelButton");
    }

    void shouldShowTheCalendarAgainWhenTheEditorOpenedFromItsPopupCloses()
    {
        QFETCH(QString, button);
        // The day view is a mode of the calendar without a screen of its own.
        openToday();
        Window* dayMode = Window::currentWindow();
        QVERIFY(dayMode != calendarWindow);
        QVERIFY(!dayMode->contentWidget());
        tap(dayColumn(), at(Today, 9, 15));
        TodoPopupWindow* popup = TodoPopupWindow::instance();
        QCOMPARE(PopupManager::currentPopup(), popup);
        auto* edit = popup->findChild<QAbstractButton*>(QStringLiteral("editButton"));
        QVERIFY(edit);
        // The popup shows after a short delay; the user taps what is on screen.
        QTRY_VERIFY(edit->isVisible());
        edit->click();

        FormView* editor = FormView::get();
        QTRY_VERIFY(shownOnScreen(editor));
        Window* editorWindow = Window::fromWidget(editor);
        QVERIFY(editorWindow);
        // The editor stacks over the calendar: nothing under it was put away.
        QVERIFY(shownOnScreen(calendarWindow->topLevelWidget()));
        QVERIFY(shownOnScreen(home->content()));

        auto* close = editor->findChild<QAbstractButton*>(button);
        QVERIFY(close);
        close->click();
        QTRY_VERIFY(!editor->isVisible());
        QCoreApplication::processEvents();
        QVERIFY(shownOnScreen(calendarWindow->topLevelWidget()));
        QVERIFY(shownOnScreen(home->content()));
        // Back on the very mode the editor was opened from.
        QCOMPARE(Window::currentWindow(), dayMode);
    }

    // An occurrence far ahead has no stored row until an action needs one: Done makes it.
    void shouldMarkAnOccurrenceWithoutARowDone()
    {
        const QDate monday = Today.addDays(-2 + 9 * 7);
        QVERIFY(storedInstancesOn(monday).isEmpty());
        calendar()->setDateTime(at(monday, 10));
        calendar()->dayMode();
        QTRY_COMPARE(calendar()->currentMode(), DayMode);
        QTRY_VERIFY(dayColumn() && dayColumn()->date() == monday);
        tap(dayColumn(), at(monday, 7, 10));
        TodoPopupWindow* popup = TodoPopupWindow::instance();
        QCOMPARE(PopupManager::currentPopup(), popup);
        QVERIFY(popup->todo());
        QVERIFY(!popup->todo()->connector());
        auto* done = popup->findChild<QAbstractButton*>(QStringLiteral("doneButton"));
        QVERIFY(done);
        QTRY_VERIFY(done->isVisible());
        QTRY_VERIFY(!EventWatcher::isBlocking());
        done->click();

        QTRY_VERIFY(!popup->isVisible());
        QCOMPARE(storedInstancesOn(monday), QList<bool>{true});
        QVERIFY(popup->todo()->connector());
        QVERIFY(popup->todo()->is_done);
        calendar()->setDateTime(at(Today, 12));
    }

    void shouldKeepTheSlotsDateWhateverIsTyped_data()
    {
        QTest::addColumn<QTime>("slot");
        QTest::addColumn<bool>("intoTheDate"); // the caret put into the date before typing
        QTest::addColumn<QString>("typed");
        QTest::newRow("words in their place") << QTime(15, 0) << false << "Accountant";
        QTest::newRow("words typed into the date") << QTime(17, 0) << true << "Tax";
        QTest::newRow("a date typed into the date") << QTime(19, 0) << true << "2026-05-14 08:30";
    }

    void shouldKeepTheSlotsDateWhateverIsTyped()
    {
        QFETCH(QTime, slot);
        QFETCH(bool, intoTheDate);
        QFETCH(QString, typed);
        openToday();
        const QDateTime slotTime = at(Today, slot.hour(), slot.minute());
        tap(dayColumn(), slotTime);
        PopupWindow* chooser = PopupWindow::instance();
        QCOMPARE(PopupManager::currentPopup(), chooser);
        auto* simple = chooser->findChild<QAbstractButton*>(QStringLiteral("todoButton"));
        QVERIFY(simple);
        QTRY_VERIFY(simple->isVisible());
        simple->click();

        FormView* editor = FormView::get();
        QTRY_VERIFY(shownOnScreen(editor));
        QWidget* top = editor->window();
        QApplication::setActiveWindow(top);
        QVERIFY(QTest::qWaitForWindowActive(top));
        QTRY_VERIFY(!EventWatcher::isBlocking());
        // A place for the task's words, selected, in front of the slot's date.
        MultiFieldEntry* row = editor->entry();
        Tavix::Todo* task = editor->todo();
        QVERIFY(task);
        QCOMPARE(row->lineEditCount(), 2);
        QCOMPARE(row->selectedIndex(), 0);
        QCOMPARE(row->lineEditAt(0)->label(), QStringLiteral("<action>"));
        QCOMPARE(row->fieldTypeAt(1), 2);
        QCOMPARE(row->lineEditAt(1)->text(), task->readableDate());

        LineEdit* field = row->lineEditAt(0);
        if (intoTheDate) {
            field = row->lineEditAt(1);
            QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              field->mapTo(top, field->rect().center()));
            QCOMPARE(row->selectedIndex(), 1);
            QTest::keyClick(field, Qt::Key_Home);
        }
        QTest::keyClicks(field, typed);
        auto* save = editor->findChild<QAbstractButton*>(QStringLiteral("saveButton"));
        QVERIFY(save);
        save->click();
        QTRY_VERIFY(!editor->isVisible());

        // Words stay words beside the slot's date; a date typed into it is the date.
        const TypedDateCase expected = typed.startsWith(QLatin1String("2026"))
            ? TypedDateCase{QDateTime(Today.addDays(1), QTime(8, 30)), QStringLiteral("%-1% ")}
            : TypedDateCase{slotTime, typed + QStringLiteral(" %-1% ")};
        QCOMPARE(task->format_string, expected.format);
        QCOMPARE(task->startDate(Tavix::Stored), expected.start);
        QCOMPARE(task->endDate(Tavix::Stored), expected.start);
        QSqlQuery stored(*Tavix::Pool::instance()->connector->getQSqlDatabase());
        QVERIFY(stored.exec(QStringLiteral("SELECT format_string FROM TODO_PROJECT WHERE todo_id = %1").arg(task->todo_id)));
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toString(), expected.format);
        // The day view shows it at its slot.
        if (expected.start.date() == Today) {
            QTRY_VERIFY(dayColumn()->blockAt(QPoint(20, dayColumn()->yForTime(slotTime) + 5)));
            QCOMPARE(dayColumn()->blockAt(QPoint(20, dayColumn()->yForTime(slotTime) + 5))->todo(), task);
        }
    }
};

QTEST_MAIN(CalendarEditRoadTest)
#include "calendareditroadtest.moc"
