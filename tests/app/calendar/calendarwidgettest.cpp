// The calendar screen: the mode history that Back walks through, the menu's modes, the
// taps on days, the help animations and the screen as a user sees it.
#include "CalendarContent.h"
#include "CalendarContentPager.h"
#include "CalendarFixture.h"
#include "CalendarHeader.h"
#include "CalendarLeftSide.h"
#include "CalendarMonthView.h"
#include "CalendarWeekView.h"
#include "CalendarDayView.h"
#include "CalendarWidget.h"
#include "DayWidget.h"
#include "GraphicsWindow.h"
#include "PopupManager.h"
#include "PopupWindow.h"
#include "Pool.h"
#include "Recurrence.h"
#include "Screenshots.h"
#include "TodoPopupWindow.h"
#include "TodoWidget.h"

#include <QGraphicsView>
#include <QSignalSpy>

using namespace CalendarFixture;

namespace {

const QDate Today(2026, 5, 13);

using Modes = QVector<CalendarMode>;

Tavix::Todo* addTask(const QString& title, const QDateTime& start, const QDateTime& end, bool done = false)
{
    Tavix::Todo* task = Tavix::Pool::instance()->newTodo();
    task->format_string = title;
    task->setStartDate(start.toUTC());
    task->setEndDate(end.toUTC());
    task->is_done = done;
    return task;
}

} // namespace

class CalendarWidgetTest : public QObject
{
    Q_OBJECT

    GraphicsWindow<CalendarWidget>* window = nullptr;
    CalendarWidget* calendar = nullptr;

    CalendarContent* middle() const { return calendar->pager()->pages().at(1); }

    void showCalendar()
    {
        window = new GraphicsWindow<CalendarWidget>(nullptr);
        calendar = window->content();
        window->show();
        QTRY_VERIFY(Window::currentWindow() == window);
        QVERIFY(QTest::qWaitForWindowExposed(window->topLevelWidget()));
    }

    // A tap as a DayWidget reports it, at a point of the day.
    void tap(DayWidget* day, const QPoint& local)
    {
        calendar->dayClickedGesture(day, day->mapTo(calendar, local));
        QCoreApplication::processEvents();
    }

    void back()
    {
        Window::currentWindow()->close();
        QCoreApplication::processEvents();
    }

    DayWidget* dayColumn() const
    {
        auto* view = qobject_cast<CalendarDayView*>(middle()->view());
        return view ? view->dayWidget() : nullptr;
    }

private slots:
    void initTestCase()
    {
        QFont::insertSubstitution(QStringLiteral("Nokia Sans"), QStringLiteral("DejaVu Sans"));
        Tavix::Clock::setFixed(at(Today, 9, 20));
        const QDate monday = Today.addDays(-2);
        addTask(QStringLiteral("Team stand-up"), at(Today, 9), at(Today, 10));
        addTask(QStringLiteral("Design review"), at(Today, 9, 30), at(Today, 11));
        addTask(QStringLiteral("Send the invoices"), at(Today, 14), at(Today, 15), true);
        Tavix::Todo* dentist = addTask(QStringLiteral("Dentist"), at(monday, 16), at(monday, 17));
        Tavix::Alarm* alarm = Tavix::Pool::instance()->newAlarm();
        alarm->setTodo(dentist);
        alarm->setAlarmTime(at(monday, 15, 30).toUTC());
        alarm->is_active = true;
        addTask(QStringLiteral("Conference"), at(Today.addDays(1), 8), at(Today.addDays(2), 18));
        Tavix::Todo* sample = Tavix::Pool::instance()->newSample();
        sample->format_string = QStringLiteral("Morning run");
        sample->setStartDate(at(QDate(2026, 4, 1), 7).toUTC());
        sample->setEndDate(at(QDate(2026, 4, 1), 7, 45).toUTC());
        Tavix::Recurrence* rule = Tavix::Pool::instance()->newRecurrence();
        rule->is_active = true;
        rule->repeats = Tavix::Daily;
        rule->repeats_every = 2;
        rule->setSample(sample);
        rule->range_start = sample->start_date;
        rule->range_end = sample->start_date.addYears(1);
    }

    void init()
    {
        setWeeksFromMonday(true);
        showCalendar();
    }

    void cleanup()
    {
        PopupManager::instance()->closePopup();
        delete window;
        window = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void cleanupTestCase() { Tavix::Clock::setFixed(QDateTime()); }

    void shouldWalkBackThroughTheModesItOpened()
    {
        QCOMPARE(calendar->modeHistory(), Modes{MonthMode});
        QCOMPARE(calendar->property("HelpOverlayQmlFile").toUrl(), QUrl("qrc:/guide/screens/calendar.qml"));

        DayWidget* weekNumber = calendar->leftSide()->weekCells().at(2);
        const QDate weekDay = weekNumber->dateTime().date();
        tap(weekNumber, QPoint(5, 5));
        QCOMPARE(calendar->modeHistory(), (Modes{MonthMode, WeekMode}));
        QCOMPARE(Window::currentWindow()->objectName(), QStringLiteral("LogicalWindow: WeekMode"));
        QCOMPARE(calendar->property("HelpOverlayQmlFile").toUrl(), QUrl("qrc:/guide/screens/calendar_week.qml"));
        QCOMPARE(calendar->pager()->dateTime().date(), weekDay);

        auto* week = qobject_cast<CalendarWeekView*>(middle()->view());
        QVERIFY(week);
        DayWidget* column = week->dayWidgets().at(3);
        const QDate columnDay = column->dateTime().date();
        tap(column, QPoint(10, 200)); // the week view goes with the mode
        QCOMPARE(calendar->modeHistory(), (Modes{MonthMode, WeekMode, DayMode}));
        QCOMPARE(Window::currentWindow()->objectName(), QStringLiteral("LogicalWindow: DayMode"));
        QCOMPARE(calendar->property("HelpOverlayQmlFile").toUrl(), QUrl("qrc:/guide/screens/calendar_day.qml"));
        const QDate shownDay = calendar->pager()->dateTime().date();
        QCOMPARE(shownDay, columnDay);

        back();
        QCOMPARE(calendar->modeHistory(), (Modes{MonthMode, WeekMode}));
        QCOMPARE(calendar->pager()->dateTime().date(), shownDay);
        back();
        QCOMPARE(calendar->modeHistory(), Modes{MonthMode});
        QCOMPARE(Window::currentWindow(), window);
        QSignalSpy closed(window, &Window::closed);
        back();
        QCOMPARE(closed.count(), 1);
    }

    void shouldKeepTheViewsWhenMonthIsChosenInMonthMode()
    {
        QSignalSpy changed(calendar, &CalendarWidget::modeChanged);
        calendar->monthMode();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(calendar->modeHistory(), Modes{MonthMode});
    }

    void shouldLeaveTheTappedDayWhenDayIsChosen()
    {
        auto* month = qobject_cast<CalendarMonthView*>(middle()->view());
        QVERIFY(month);
        DayWidget* cell = month->rows().at(1)->dayWidgets().at(2);
        tap(cell, QPoint(5, 5));
        QCOMPARE(calendar->modeHistory(), (Modes{MonthMode, DayMode}));
        QSignalSpy changed(calendar, &CalendarWidget::modeChanged);
        calendar->dayMode();
        QCOMPARE(calendar->modeHistory(), Modes{DayMode});
        QCOMPARE(changed.count(), 0);
        QCOMPARE(Window::currentWindow(), window);
    }

    void shouldKeepTheModeOnToday()
    {
        calendar->weekMode();
        calendar->setDateTime(at(QDate(2026, 9, 1), 9));
        calendar->today();
        QCOMPARE(calendar->currentMode(), WeekMode);
        QCOMPARE(calendar->pager()->dateTime().date(), Today);
    }

    void shouldOpenTheChooserAtTheTappedFiveMinutes()
    {
        calendar->dayMode();
        DayWidget* day = dayColumn();
        QVERIFY(day);
        QPoint at1037(20, day->yForTime(at(Today, 10, 30)));
        while (day->dateTimeAt(at1037).time() < QTime(10, 37))
            at1037.ry() += 1;
        QCOMPARE(day->dateTimeAt(at1037).time().minute(), 37);
        tap(day, at1037);
        QCOMPARE(PopupManager::currentPopup(), PopupWindow::instance());
        QVERIFY(PopupWindow::instance()->findChild<QLabel*>() != nullptr);
        bool found = false;
        const QString expected = QStringLiteral("10:35");
        for (QLabel* label : PopupWindow::instance()->findChildren<QLabel*>())
            found = found || label->text().contains(expected);
        QVERIFY2(found, "the chooser names 10:35");

        // A second tap while the popup is open does nothing.
        tap(day, at1037);
        QCOMPARE(PopupManager::currentPopup(), PopupWindow::instance());
    }

    void shouldIgnoreTapsOnTheHourScale()
    {
        calendar->dayMode();
        tap(calendar->leftSide()->hourScale(), QPoint(10, 100));
        QVERIFY(!PopupManager::currentPopup());
        QCOMPARE(calendar->modeHistory(), Modes{DayMode});
    }

    void shouldReloadOncePerSignalHoweverManyTaps()
    {
        calendar->dayMode();
        DayWidget* day = dayColumn();
        tap(day, QPoint(20, day->yForTime(at(Today, 12, 0)) + 1));
        PopupManager::instance()->closePopup();
        QCoreApplication::processEvents();
        tap(day, QPoint(20, day->yForTime(at(Today, 13, 0)) + 1));
        QSignalSpy titled(calendar->pager(), &CalendarContentPager::dateTimeChanged);
        emit PopupWindow::instance()->updateMainWindow();
        // reLoad sets the date once: one dateTimeChanged per reload.
        QCOMPARE(titled.count(), 2);
    }

    void shouldAnimateTheDayToTheTopForTheGuide()
    {
        calendar->dayMode();
        calendar->pager()->changePosition(-300);
        const int saved = calendar->pager()->position();
        QMetaObject::invokeMethod(calendar, "slotBeginHelpAnimation");
        QTRY_COMPARE_WITH_TIMEOUT(calendar->pager()->position(), 0, 3000);
        QMetaObject::invokeMethod(calendar, "slotHelpClosed");
        QTRY_COMPARE_WITH_TIMEOUT(calendar->pager()->position(), saved, 3000);
    }

    void shouldRenderEachMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("monday");
        QTest::addColumn<QString>("name");
        QTest::newRow("month") << int(MonthMode) << true << "calendar-month";
        QTest::newRow("week") << int(WeekMode) << true << "calendar-week";
        QTest::newRow("day") << int(DayMode) << true << "calendar-day";
        QTest::newRow("month from Sunday") << int(MonthMode) << false << "calendar-month-sunday";
    }

    void shouldRenderEachMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, monday);
        QFETCH(QString, name);
        setWeeksFromMonday(monday);
        calendar->setMode(CalendarMode(mode));
        calendar->reLoad();
        calendar->refreshViews();
        QCoreApplication::processEvents();
        QWidget* view = window->topLevelWidget();
        QVERIFY(view->grab().save(Screenshots::path(name + QStringLiteral(".png"))));
    }
};

QTEST_MAIN(CalendarWidgetTest)
#include "calendarwidgettest.moc"
