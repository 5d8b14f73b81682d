// The calendar screen: the mode history that Back walks through, the menu's modes, the
// taps on days, the help animations and the screen as a user sees it.
#include "AllDayBand.h"
#include "CalendarContent.h"
#include "CalendarContentPager.h"
#include "CalendarFixture.h"
#include "CalendarHeader.h"
#include "CalendarItemInterface.h"
#include "CalendarLeftSide.h"
#include "CalendarMonthView.h"
#include "CalendarWeekView.h"
#include "CalendarDayView.h"
#include "CalendarWidget.h"
#include "ContainerDrag.h"
#include "DayWidget.h"
#include "Dialogs.h"
#include "EventWatcher.h"
#include "GraphicsWindow.h"
#include "GuideMarks.h"
#include "HelpOverlay.h"
#include "HiddenTaskList.h"
#include "PickerLook.h"
#include "NativeWindow.h"
#include "PopupManager.h"
#include "PopupWindow.h"
#include "Pool.h"
#include "Query.h"
#include "Recurrence.h"
#include "ScreenCheck.h"
#include "Screenshots.h"
#include "Startup.h"
#include "TimeChooser.h"
#include "TodoPopupWindow.h"
#include "TodoWidget.h"
#include "WindowFrame.h"
#include "FrameBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QDialog>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScrollBar>
#include <QThread>

#include <algorithm>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScopeGuard>
#include <QPointer>
#include <QPushButton>
#include <QScroller>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using namespace CalendarFixture;

namespace {

const QDate Today(2026, 5, 13);
// A Saturday of interviews: twelve at the same hour, more than a day column holds side by side.
const QDate Interviews(2026, 5, 16);
const int InterviewCount = 12;
// A Thursday fair: sixty stalls open at the same hour, a list far longer than a flick.
const QDate Fair(2026, 8, 20);
const int StallCount = 60;
// A Wednesday of five whole-day tasks, more than the band's lanes show (out of the month
// the pictures show).
const QDate WholeDays(2026, 7, 15);
const QStringList WholeDayTitles{QStringLiteral("Laundry"), QStringLiteral("Garden"), QStringLiteral("Taxes"),
                                 QStringLiteral("Sort the photos"), QStringLiteral("Visitors")};

using Modes = QVector<CalendarMode>;

// Whether a widget has been painted since this was made.
struct PaintSeen : QObject {
    bool seen = false;

    explicit PaintSeen(QWidget* widget) { widget->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            seen = true;
        return false;
    }
};

// Runs a check when a widget's first paint event comes, before it is painted.
struct FirstPaint : QObject {
    std::function<void()> check;
    bool seen = false;

    FirstPaint(QWidget* widget, std::function<void()> onPaint)
        : check(std::move(onPaint))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            check();
        }
        return false;
    }
};

// A test's data: one row per mode.
void everyMode()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("month") << int(MonthMode);
    QTest::newRow("week") << int(WeekMode);
    QTest::newRow("day") << int(DayMode);
}

// The title as the editor writes it: the text, then the readable date and time.
void setTitle(Tavix::Todo* task, const QString& text)
{
    task->note = text;
    task->format_string = text + QStringLiteral(" %-1%");
}

Tavix::Todo* addTask(Tavix::Pool* pool, const QString& title, const QDateTime& start, const QDateTime& end,
                     bool done = false)
{
    Tavix::Todo* task = pool->newTodo();
    setTitle(task, title);
    task->setStartDate(start.toUTC());
    task->setEndDate(end.toUTC());
    task->is_done = done;
    return task;
}

void addAlarm(Tavix::Pool* pool, Tavix::Todo* task, const QDateTime& time)
{
    Tavix::Alarm* alarm = pool->newAlarm();
    alarm->setTodo(task);
    alarm->setAlarmTime(time.toUTC());
    alarm->is_active = true;
}

// Every few days from the start, for a year.
void addSeries(Tavix::Pool* pool, const QString& title, const QDateTime& start, int minutes, int everyDays)
{
    Tavix::Todo* sample = pool->newSample();
    setTitle(sample, title);
    sample->setStartDate(start.toUTC());
    sample->setEndDate(start.toUTC().addSecs(minutes * 60));
    Tavix::Recurrence* rule = pool->newRecurrence();
    rule->is_active = true;
    rule->repeats = Tavix::Daily;
    rule->repeats_every = everyDays;
    rule->setSample(sample);
    rule->range_start = sample->start_date;
    rule->range_end = sample->start_date.addYears(1);
}

// A month of a busy person: overlapping meetings, done chores, alarms, a trip over two
// days and two series.
void fillMonth(Tavix::Pool* pool)
{
    const QDate monday = Today.addDays(-2);
    addTask(pool, QStringLiteral("Team stand-up"), at(Today, 9), at(Today, 10));
    addTask(pool, QStringLiteral("Design review"), at(Today, 9, 30), at(Today, 11));
    addTask(pool, QStringLiteral("Send the invoices"), at(Today, 14), at(Today, 15), true);
    addAlarm(pool, addTask(pool, QStringLiteral("Call the plumber"), at(Today, 16, 30), at(Today, 17)),
             at(Today, 16, 15));
    addAlarm(pool, addTask(pool, QStringLiteral("Dentist"), at(monday, 16), at(monday, 17)), at(monday, 15, 30));
    addTask(pool, QStringLiteral("Conference"), at(Today.addDays(1), 8), at(Today.addDays(2), 18));
    addTask(pool, QStringLiteral("Pick up the dry cleaning"), at(QDate(2026, 5, 5), 17), at(QDate(2026, 5, 5), 18),
            true);
    addTask(pool, QStringLiteral("Pay the electricity bill"), at(QDate(2026, 5, 20), 9), at(QDate(2026, 5, 20), 9, 30));
    addTask(pool, QStringLiteral("Mia's birthday party"), at(QDate(2026, 5, 23), 15), at(QDate(2026, 5, 23), 19));
    addAlarm(pool,
             addTask(pool, QStringLiteral("Quarterly report due"), at(QDate(2026, 5, 28), 9),
                     at(QDate(2026, 5, 28), 10)),
             at(QDate(2026, 5, 27), 18));
    addTask(pool, QStringLiteral("Flight to Lisbon"), at(QDate(2026, 5, 29), 6, 30), at(QDate(2026, 5, 29), 9, 15));
    for (int k = 1; k <= InterviewCount; ++k)
        addTask(pool, QStringLiteral("Interview %1").arg(k), at(Interviews, 10), at(Interviews, 11));
    for (int k = 1; k <= StallCount; ++k)
        addTask(pool, QStringLiteral("Stall %1").arg(k), at(Fair, 10), at(Fair, 12));
    for (const QString& title : WholeDayTitles)
        addTask(pool, title, at(WholeDays, 0), at(WholeDays, 23, 59));
    addSeries(pool, QStringLiteral("Morning run"), at(QDate(2026, 4, 1), 7), 45, 2);
    addSeries(pool, QStringLiteral("Weekly review"), at(QDate(2026, 4, 3), 17), 60, 7);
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

    // The list of the tasks behind a "+N", shown under the window's frame, naming the
    // tasks in order; null (and the test failed) where it does not.
    HiddenTaskList* shownHiddenTasks(const QList<Tavix::Todo*>& tasks)
    {
        auto* list = calendar->findChild<HiddenTaskList*>(QStringLiteral("hiddenTasksMenu"));
        if (!list || !QTest::qWaitFor([list] { return list->isVisible(); }))
            return nullptr;
        // Both on the screen, also where the window stands in the frame's scene.
        const QWidget* top = calendar->window();
        if (list->geometry().top() < calendar->mapToGlobal(QPoint(0, 0)).y()
            || list->geometry().bottom() >= top->mapToGlobal(QPoint(0, top->height())).y())
            return nullptr;
        const QAbstractItemModel* model = list->model();
        if (model->rowCount() != tasks.size())
            return nullptr;
        for (int k = 0; k < tasks.size(); ++k) {
            if (!model->index(k, 0).data().toString().startsWith(tasks.at(k)->note))
                return nullptr;
        }
        return list;
    }

    // Scrolls the list to a row and taps it.
    static void choose(HiddenTaskList* list, int row)
    {
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        const QRect shown = list->visualRect(index);
        QVERIFY(list->viewport()->rect().contains(shown));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, shown.center());
    }

    // A finger dragged over a widget in the calendar's scene (a popup of it too), from one
    // point to another in small steps, through the window on the screen.
    // The finger may rest a while before it moves, and move in steps some time apart; a
    // flicking finger leaves the screen one step further on, still moving. Steps of no
    // time at all come as a busy program hears them: the press, one move that stands for
    // all of them, and the release, together.
    // The display stamps each event with its time, as the finger made it: heardLateMs keeps
    // the program from hearing the release until that long after the finger left.
    void drag(QWidget* widget, const QPoint& from, const QPoint& to, int holdMs = 0, int stepMs = 15,
              bool flick = false, int heardLateMs = 0)
    {
        QWindow* handle = screenWindow(widget);
        const auto place = [&](const QPoint& local) { return onScreen(widget, local); };
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, place(from));
        if (holdMs > 0) {
            QTest::qWait(holdMs);
            QTest::lastMouseTimestamp += holdMs;
        }
        const int steps = stepMs < 0 ? 1 : 12;
        for (int k = 1; k <= steps; ++k) {
            if (stepMs == 0)
                QTest::qWait(0);
            QTest::mouseMove(handle, place(from + (to - from) * k / steps), stepMs);
        }
        if (heardLateMs > 0)
            QThread::msleep(heardLateMs);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, place(flick ? to + (to - from) / steps : to));
        QCoreApplication::processEvents();
    }

    // The window on the screen that shows a widget of the calendar's scene (a popup of it
    // too), and where a point of the widget lies in it.
    QWindow* screenWindow(QWidget* widget) const
    {
        auto* view = qobject_cast<QGraphicsView*>(window->topLevelWidget());
        QWidget* top = widget->window();
        return view && top->graphicsProxyWidget() ? view->windowHandle() : top->windowHandle();
    }

    QPoint onScreen(QWidget* widget, const QPoint& local) const
    {
        auto* view = qobject_cast<QGraphicsView*>(window->topLevelWidget());
        QWidget* top = widget->window();
        QGraphicsProxyWidget* proxy = top->graphicsProxyWidget();
        if (!view || !proxy)
            return widget->mapTo(top, local);
        const QPoint inView = view->mapFromScene(proxy->mapToScene(QPointF(widget->mapTo(top, local))));
        return view->viewport()->mapTo(view, inView);
    }

    // A finger on a widget of the calendar's scene, through the window on the screen:
    // pressed at the first point, moved through the others, lifted at the last, with the
    // pointer under it all the way.
    void touch(QWidget* widget, const QVector<QPoint>& path)
    {
        // The screen takes input again a moment after it changed.
        QTRY_VERIFY(!EventWatcher::isBlocking());
        QWindow* handle = screenWindow(widget);
        const auto place = [&](const QPoint& local) {
            const QPoint point = onScreen(widget, local);
            QCursor::setPos(handle->mapToGlobal(point));
            return point;
        };
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, place(path.first()));
        for (int k = 1; k < path.size(); ++k)
            QTest::mouseMove(handle, place(path.at(k)), 15);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, place(path.last()));
        QCoreApplication::processEvents();
    }

    void touch(QWidget* widget, const QPoint& local) { touch(widget, {local, local}); }

    // A swipe across the day in sight to the next day or the previous one; it ends once
    // the pages rest and have loaded.
    void swipeDay(bool forward)
    {
        CalendarContentPager* pager = calendar->pager();
        const QDate before = pager->dateTime().date();
        const int y = pager->height() / 2;
        const int left = pager->width() / 8;
        const int right = pager->width() - left;
        QVector<QPoint> path;
        for (int k = 0; k <= 6; ++k) {
            const int x = left + (right - left) * k / 6;
            path.prepend(QPoint(x, y + k));
        }
        if (!forward)
            std::reverse(path.begin(), path.end());
        touch(pager, path);
        QTRY_COMPARE(pager->dateTime().date(), before.addDays(forward ? 1 : -1));
        QTRY_VERIFY(!pager->isLoadPending());
        QCoreApplication::processEvents();
    }

    // The day view of a day reached as a user goes: its cell in the month, tapped.
    void openDayFromTheMonth(const QDate& date)
    {
        auto* month = qobject_cast<CalendarMonthView*>(middle()->view());
        QVERIFY(month);
        DayWidget* cell = nullptr;
        for (CalendarWeekView* row : month->rows()) {
            for (DayWidget* day : row->dayWidgets())
                cell = day->dateTime().date() == date ? day : cell;
        }
        QVERIFY(cell);
        touch(cell, cell->rect().center());
        QTRY_COMPARE(calendar->currentMode(), DayMode);
        QCOMPARE(calendar->pager()->dateTime().date(), date);
        QTRY_VERIFY(!calendar->pager()->isLoadPending());
        QCoreApplication::processEvents();
    }

    // How far the hour scale stands below the day column: the same wherever the hours
    // are scrolled to, when the scale is level with them.
    int scaleOffset() const
    {
        return calendar->leftSide()->hourScale()->mapTo(calendar, QPoint()).y()
            - dayColumn()->mapTo(calendar, QPoint()).y();
    }

    // The first time of day in sight in the day view: right below its band of whole days.
    QTime firstTimeShown() const
    {
        auto* view = qobject_cast<CalendarDayView*>(middle()->view());
        const int top = view->band()->isVisible() ? view->band()->height() : 0;
        DayWidget* day = view->dayWidget();
        return day->dateTimeAt(day->mapFrom(view, QPoint(view->width() / 2, top))).time();
    }

    // The tasks of the day in sight whose blocks do not stand at their hour or, where
    // that hour is in sight, cannot be seen whole: "<title> at <hour>: <what>".
    QStringList misplacedTasks() const
    {
        auto* view = qobject_cast<CalendarDayView*>(middle()->view());
        DayWidget* day = view->dayWidget();
        const QRect hours(QPoint(0, view->band()->isVisible() ? view->band()->height() : 0),
                          view->rect().bottomRight());
        QStringList wrong;
        for (const TodoWidget* block : day->blocks()) {
            Tavix::Todo* task = block->todo();
            if (!task)
                continue;
            const QDateTime start = task->startDate(Tavix::Local);
            const QString name = task->note + QStringLiteral(" at ") + start.time().toString(QStringLiteral("HH:mm"));
            const QRect placed = block->geometry();
            if (qAbs(placed.y() - day->yForTime(start)) > 1) {
                wrong << name + QStringLiteral(": drawn at ") + day->dateTimeAt(placed.topLeft()).time().toString();
                continue;
            }
            const QRect shown(day->mapTo(view, placed.topLeft()), placed.size());
            const bool hourInSight = hours.contains(QPoint(hours.center().x(), shown.top()));
            if (hourInSight && (!day->visibleRegion().intersects(placed) || (hours & shown) != (view->rect() & shown)))
                wrong << name + QStringLiteral(": hidden");
        }
        return wrong;
    }

    // Whether the rows of a list stand still: no finger on them and no glide.
    static bool resting(HiddenTaskList* list)
    {
        return QScroller::scroller(list->viewport())->state() == QScroller::Inactive;
    }

    // The "+N" block of the interviews' day in the day view, tapped: its list shows.
    HiddenTaskList* openInterviewsList() { return openHiddenTasks(Interviews); }

    // The "+N" block of a crowded hour at ten in the day view, tapped: its list shows.
    HiddenTaskList* openHiddenTasks(const QDate& date)
    {
        calendar->setDateTime(at(date, 10));
        calendar->dayMode();
        DayWidget* day = dayColumn();
        const TodoWidget* more = nullptr;
        for (const TodoWidget* block : day->blocks())
            more = block->hiddenCount() > 0 ? block : more;
        if (!more)
            return nullptr;
        tap(day, more->geometry().center());
        return shownHiddenTasks(more->hiddenTodos());
    }

    DayWidget* dayColumn() const
    {
        auto* view = qobject_cast<CalendarDayView*>(middle()->view());
        return view ? view->dayWidget() : nullptr;
    }

private slots:
    void initTestCase()
    {
        Startup::prepareApplication();
        Tavix::Clock::setFixed(at(Today, 9, 20));
        fillStore(fillMonth);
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

    void cleanupTestCase()
    {
        Tavix::Clock::setFixed(QDateTime());
        delete Tavix::Pool::instance();
    }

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

    void shouldOfferTheModesInATitledMenuBesideHelp()
    {
        QMenuBar* bar = window->menuBar();
        QVERIFY(bar);
        const QList<QAction*> items = bar->actions();
        QCOMPARE(items.size(), 2);
        QMenu* menu = items.at(0)->menu();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("calendarMenu"));
        QCOMPARE(items.at(0)->text(), QStringLiteral("Calendar"));
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << action->text();
        QCOMPARE(texts, (QStringList{"Month", "Week", "Day", "Today", "Jump to..."}));
        QCOMPARE(items.at(1)->text(), QStringLiteral("Help"));

        menu->popup(bar->mapToGlobal(QPoint(0, bar->height())));
        QCoreApplication::processEvents();
        QVERIFY(Screenshots::saveOver(menu, window->topLevelWidget(), QStringLiteral("calendar-menu.png"),
                                      QStringLiteral("calendarMenu")));
        VERIFY_SCREEN(menu);
        menu->hide();
        menu->actions().at(2)->trigger();
        QCOMPARE(calendar->currentMode(), DayMode);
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

    // A tap on a week column opens its day scrolled to what was tapped, not to the
    // morning: the block at 19:00 is in view.
    void shouldOpenTheDayOnTheTappedHourOfTheWeek()
    {
        calendar->weekMode();
        auto* week = qobject_cast<CalendarWeekView*>(middle()->view());
        QVERIFY(week);
        DayWidget* column = week->dayWidgets().at(Today.dayOfWeek() - 1);
        const int row = column->yForTime(at(Today, 19));
        tap(column, QPoint(20, row));
        QTRY_COMPARE(calendar->currentMode(), DayMode);
        QCOMPARE(calendar->pager()->dateTime().date(), Today);
        auto* day = qobject_cast<CalendarDayView*>(middle()->view());
        QVERIFY(day);
        QCOMPARE(day->containerY(), 60 - row);
        QCOMPARE(calendar->pager()->position(), 60 - row);
    }

    void shouldIgnoreTapsOnTheHourScale()
    {
        calendar->dayMode();
        tap(calendar->leftSide()->hourScale(), QPoint(10, 100));
        QVERIFY(!PopupManager::currentPopup());
        QCOMPARE(calendar->modeHistory(), Modes{DayMode});
    }

    void shouldCloseTheWindowWhenTheLastModeCloses()
    {
        QSignalSpy closed(window, &Window::closed);
        QSignalSpy changed(calendar, &CalendarWidget::modeChanged);
        calendar->closeCurrentMode();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(calendar->modeHistory(), Modes{MonthMode});
    }

    void shouldOfferTheTaskOptionsWithEditOnATaskBlock()
    {
        calendar->dayMode();
        DayWidget* day = dayColumn();
        tap(day, QPoint(20, day->yForTime(at(Today, 9, 15))));
        TodoPopupWindow* popup = TodoPopupWindow::instance();
        QCOMPARE(PopupManager::currentPopup(), popup);
        QVERIFY(popup->todo());
        QCOMPARE(popup->todo()->note, QStringLiteral("Team stand-up"));
        auto* edit = popup->findChild<QWidget*>(QStringLiteral("editButton"));
        QVERIFY(edit && edit->isVisibleTo(popup));
        auto* title = popup->findChild<QLabel*>(QStringLiteral("label"));
        QVERIFY(title && title->text().startsWith(QLatin1String("Team stand-up")));
    }

    // The question of a task's popup is a box of its own over the calendar's window, modal
    // for it: not drawn inside the calendar's scene with the scene's title bar.
    void shouldAskTheDeleteQuestionInABoxOverTheCalendar()
    {
        calendar->dayMode();
        tap(dayColumn(), QPoint(20, dayColumn()->yForTime(at(Today, 9, 15))));
        TodoPopupWindow* popup = TodoPopupWindow::instance();
        QCOMPARE(PopupManager::currentPopup(), popup);
        QString seen = QStringLiteral("no box was asked");
        QTimer::singleShot(0, this, [this, &seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen.clear();
            if (box->graphicsProxyWidget())
                seen = QStringLiteral("the box is drawn inside the calendar's scene");
            else if (box->parentWidget() != window->topLevelWidget())
                seen = QStringLiteral("the box does not stand over the calendar's window");
            else if (!(box->windowFlags() & Qt::FramelessWindowHint))
                seen = QStringLiteral("the box has a title bar");
            box->button(QMessageBox::No)->click();
        });
        auto* remove = popup->findChild<QAbstractButton*>(QStringLiteral("deleteButton"));
        QVERIFY(remove);
        remove->click();
        QVERIFY2(seen.isEmpty(), qPrintable(seen));
    }

    // In the day view "+N" cannot open the day: it lists the tasks it stands for, and the
    // chosen one opens its task popup (not the new-task chooser of an empty row).
    void shouldListTheTasksBehindPlusNAndOpenTheChosenOne()
    {
        calendar->setDateTime(at(Interviews, 10));
        calendar->dayMode();
        DayWidget* day = dayColumn();
        QVERIFY(day);
        QCOMPARE(day->date(), Interviews);
        const TodoWidget* more = nullptr;
        int blocks = 0;
        for (const TodoWidget* block : day->blocks()) {
            if (block->hiddenCount() > 0)
                more = block;
            else
                ++blocks;
        }
        QVERIFY(more);
        QCOMPARE(blocks + more->hiddenCount(), InterviewCount);
        const QList<Tavix::Todo*> hidden = more->hiddenTodos();
        QCOMPARE(hidden.size(), more->hiddenCount());
        tap(day, more->geometry().center());
        QVERIFY(!PopupManager::currentPopup());
        HiddenTaskList* list = shownHiddenTasks(hidden);
        QVERIFY(list);
        QVERIFY(Screenshots::saveOver(list, calendar->window(), QStringLiteral("calendar-day-more-menu.png"),
                                      QStringLiteral("hiddenTasksMenu")));
        VERIFY_SCREEN(list);
        choose(list, hidden.size() - 1);
        QVERIFY(!list->isVisible());
        TodoPopupWindow* popup = TodoPopupWindow::instance();
        QTRY_COMPARE(PopupManager::currentPopup(), popup);
        QCOMPARE(popup->todo(), hidden.last());
    }

    // The list behind "+N" scrolls under a dragging finger, which chooses nothing; Back
    // and Escape leave the list for the day it lists, not the calendar.
    void shouldDragTheHiddenTasksAndLeaveOnlyTheList_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("back arrow") << false;
        QTest::newRow("escape") << true;
    }

    void shouldDragTheHiddenTasksAndLeaveOnlyTheList()
    {
        QFETCH(bool, escape);
        // The calendar under the program's frame, which gives it the back arrow and Escape.
        std::unique_ptr<Tavix::Platform::WindowFrame> frame(Tavix::Platform::WindowFrame::install());
        delete window;
        showCalendar();
        QCOMPARE(frame->topWindow(), window->topLevelWidget());
        HiddenTaskList* list = openInterviewsList();
        QVERIFY(list);
        // Two rows in sight, so that the rest lies below.
        list->resize(list->width(), 2 * PickerLook::RowHeight);
        QTRY_VERIFY2(list->verticalScrollBar()->maximum() > 0, "the list has more rows than it shows");
        const QRect rows = list->viewport()->rect();
        drag(list->viewport(), QPoint(rows.center().x(), rows.bottom() - 20), QPoint(rows.center().x(), rows.top() + 20));
        QTRY_VERIFY(list->verticalScrollBar()->value() > 0);
        QVERIFY(list->isVisible());
        QVERIFY(!PopupManager::currentPopup());

        QSignalSpy closed(window, &Window::closed);
        Window* current = Window::currentWindow();
        if (escape)
            QTest::keyClick(window->topLevelWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(frame->bar(), Qt::LeftButton, {}, frame->bar()->backArea().center());
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(Window::currentWindow(), current);
        QCOMPARE(calendar->currentMode(), DayMode);
        QCOMPARE(calendar->pager()->dateTime().date(), Interviews);
    }

    // A drag of any pace scrolls the list behind "+N": a finger that rests before it moves,
    // or moves slowly, neither closes the list nor scrolls the day behind it.
    void shouldScrollTheHiddenTasksUnderADragOfAnyPace_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("stepMs");
        QTest::newRow("quick") << 0 << 15;
        QTest::newRow("resting, then slow") << 100 << 50;
        QTest::newRow("long rest") << 600 << 50;
        QTest::newRow("heard all at once") << 0 << -1;
    }

    void shouldScrollTheHiddenTasksUnderADragOfAnyPace()
    {
        QFETCH(int, holdMs);
        QFETCH(int, stepMs);
        std::unique_ptr<Tavix::Platform::WindowFrame> frame(Tavix::Platform::WindowFrame::install());
        delete window;
        showCalendar();
        HiddenTaskList* list = openInterviewsList();
        QVERIFY(list);
        list->resize(list->width(), 2 * PickerLook::RowHeight);
        QTRY_VERIFY2(list->verticalScrollBar()->maximum() > 0, "the list has more rows than it shows");
        auto* view = qobject_cast<CalendarDayView*>(middle()->view());
        QVERIFY(view);
        const int dayY = view->containerY();
        QPointer<HiddenTaskList> alive(list);
        const QRect rows = list->viewport()->rect();
        drag(list->viewport(), QPoint(rows.center().x(), rows.bottom() - 10),
             QPoint(rows.center().x(), rows.top() + 10), holdMs, stepMs);
        QVERIFY2(alive && list->isVisible(), "the drag closed the list");
        QTRY_VERIFY2(list->verticalScrollBar()->value() > 0, "the list did not scroll");
        QVERIFY(!PopupManager::currentPopup());
        QCOMPARE(view->containerY(), dayY);
        QVERIFY2(list->selectionModel()->selectedIndexes().isEmpty(), "the drag left a row lit");

        // A tap on a row, once the rows stand still, opens its task.
        QTRY_VERIFY_WITH_TIMEOUT(resting(list), 30000);
        const int row = list->indexAt(list->viewport()->rect().center()).row();
        QVERIFY(row >= 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->viewport()->rect().center());
        QTRY_VERIFY(PopupManager::currentPopup());
        QVERIFY(!alive || !list->isVisible());
    }

    // A quick flick of the list behind "+N" glides on after the finger has gone and comes
    // to rest: further on than the finger moved, or at the first row and not past it.
    void shouldGlideTheHiddenTasksOnAfterAFlick_data()
    {
        QTest::addColumn<bool>("towardsFirst");
        QTest::addColumn<int>("heardLateMs");
        QTest::newRow("on through the rows") << false << 0;
        QTest::newRow("back to the first row") << true << 0;
        // A busy program hears the release long after the finger left.
        QTest::newRow("on through the rows, heard late") << false << 400;
        QTest::newRow("back to the first row, heard late") << true << 400;
    }

    void shouldGlideTheHiddenTasksOnAfterAFlick()
    {
        QFETCH(bool, towardsFirst);
        QFETCH(int, heardLateMs);
        std::unique_ptr<Tavix::Platform::WindowFrame> frame(Tavix::Platform::WindowFrame::install());
        delete window;
        showCalendar();
        HiddenTaskList* list = openHiddenTasks(Fair);
        QVERIFY(list);
        QScrollBar* bar = list->verticalScrollBar();
        QTRY_VERIFY2(bar->maximum() > 0, "the list has more rows than it shows");
        const QPoint centre = list->viewport()->rect().center();
        const int fingerMoved = 120;
        const QPoint low = centre + QPoint(0, fingerMoved / 2);
        const QPoint high = centre - QPoint(0, fingerMoved / 2);
        // Back towards the first row, the flick starts a row further on than it reaches.
        const int start = towardsFirst ? fingerMoved + PickerLook::RowHeight : 0;
        bar->setValue(start);
        QCOMPARE(bar->value(), start);
        // Rows pushed past the first or the last would move the viewport off its place.
        const QRect viewportAt = list->viewport()->geometry();
        bool pastAnEnd = false;
        QObject watch;
        connect(bar, &QScrollBar::valueChanged, &watch,
                [&] { pastAnEnd = pastAnEnd || list->viewport()->geometry() != viewportAt; });
        QPointer<HiddenTaskList> alive(list);

        drag(list->viewport(), towardsFirst ? high : low, towardsFirst ? low : high, 0, 10, true, heardLateMs);
        QVERIFY2(alive && list->isVisible(), "the flick closed the list");
        QVERIFY2(!resting(list), "the rows stand still as the finger leaves them");
        QTRY_VERIFY_WITH_TIMEOUT(resting(list), 30000);
        const int rest = bar->value();
        if (towardsFirst) {
            QCOMPARE(rest, 0);
        } else {
            QVERIFY2(rest > fingerMoved, qPrintable(QStringLiteral("the rows rest %1 pixels on").arg(rest)));
            QVERIFY(rest < bar->maximum());
        }
        QVERIFY2(!pastAnEnd, "the rows went past an end");
        QCOMPARE(list->viewport()->geometry(), viewportAt);
        QTest::qWait(200);
        QCOMPARE(bar->value(), rest);
        QVERIFY(list->isVisible());
        QVERIFY(!PopupManager::currentPopup());
        QVERIFY2(list->selectionModel()->selectedIndexes().isEmpty(), "the flick left a row lit");
    }

    // A tap on the gliding rows of the list behind "+N" stops them where they are and opens
    // nothing; the next tap opens the task it lands on.
    void shouldStopTheHiddenTasksGlideUnderATapAndOpenNothing()
    {
        std::unique_ptr<Tavix::Platform::WindowFrame> frame(Tavix::Platform::WindowFrame::install());
        delete window;
        showCalendar();
        HiddenTaskList* list = openHiddenTasks(Fair);
        QVERIFY(list);
        QScrollBar* bar = list->verticalScrollBar();
        QTRY_VERIFY2(bar->maximum() > 0, "the list has more rows than it shows");
        const QPoint centre = list->viewport()->rect().center();
        drag(list->viewport(), centre + QPoint(0, 60), centre - QPoint(0, 60), 0, 10, true);
        QVERIFY2(!resting(list), "the rows stand still as the finger leaves them");
        QPointer<HiddenTaskList> alive(list);

        drag(list->viewport(), centre, centre, 0, 0);
        QVERIFY2(alive && list->isVisible(), "the tap closed the list");
        QVERIFY2(resting(list), "the rows glide on under the tap");
        const int stopped = bar->value();
        QVERIFY(stopped < bar->maximum());
        QTest::qWait(200);
        QCOMPARE(bar->value(), stopped);
        QVERIFY2(!PopupManager::currentPopup(), "the tap that stopped the rows opened a task");
        QVERIFY2(list->selectionModel()->selectedIndexes().isEmpty(), "the tap that stopped the rows lit one");

        const QString title = list->indexAt(centre).data().toString();
        QVERIFY(!title.isEmpty());
        drag(list->viewport(), centre, centre, 0, 0);
        TodoPopupWindow* popup = TodoPopupWindow::instance();
        QTRY_COMPARE(PopupManager::currentPopup(), popup);
        QCOMPARE(title.section(QLatin1Char(' '), 0, 1), popup->todo()->note);
    }

    // A tap beside the list behind "+N" closes it and opens nothing.
    void shouldCloseTheHiddenTasksOnATapBesideThem()
    {
        std::unique_ptr<Tavix::Platform::WindowFrame> frame(Tavix::Platform::WindowFrame::install());
        delete window;
        showCalendar();
        HiddenTaskList* list = openInterviewsList();
        QVERIFY(list);
        list->resize(list->width(), 2 * PickerLook::RowHeight);
        QPointer<HiddenTaskList> alive(list);
        // The list stands at the calendar's top; the finger lands on the day under it.
        const QPoint below(calendar->width() / 2, list->height() + 80);
        drag(calendar, below, below);
        QTRY_VERIFY2(!alive || !list->isVisible(), "a tap beside the list left it open");
        QVERIFY(!PopupManager::currentPopup());
    }

    // The list behind "+N" ends at its last row, or flush with the window's bottom where it
    // scrolls: no strip of the calendar shows under it.
    void shouldEndTheHiddenTaskListAtItsLastRowOrAtTheBottom_data()
    {
        QTest::addColumn<int>("tasks");
        QTest::addColumn<bool>("flush");
        QTest::newRow("rows that fit") << 3 << false;
        QTest::newRow("more rows than fit") << 500 << true;
    }

    void shouldEndTheHiddenTaskListAtItsLastRowOrAtTheBottom()
    {
        QFETCH(int, tasks);
        QFETCH(bool, flush);
        HiddenTaskList list(QVector<Tavix::Todo*>(tasks, nullptr).toList(), calendar);
        // Room for five rows and a half under the frame.
        const int top = 40;
        const int bottom = top + 5 * PickerLook::RowHeight + PickerLook::RowHeight / 2;
        list.popUp(QPoint(0, top), bottom);
        QCOMPARE(list.geometry().top(), top);
        const int rows = list.height() - 2 * list.frameWidth();
        if (flush) {
            QCOMPARE(list.geometry().bottom() + 1, bottom);
        } else {
            QCOMPARE(rows % list.sizeHintForRow(0), 0);
            QCOMPARE(rows / list.sizeHintForRow(0), tasks);
        }
        list.close();
    }

    // The day's band shows as many lanes as the week's: its "+N" lists the whole-day tasks
    // it stands for, as the column's "+N" does, and the chosen one opens its task popup.
    void shouldListTheWholeDaysBehindTheDayBandsPlusN()
    {
        calendar->setDateTime(at(WholeDays, 9));
        calendar->dayMode();
        auto* view = qobject_cast<CalendarDayView*>(middle()->view());
        QVERIFY(view);
        AllDayBand* band = view->band();
        QTRY_VERIFY(band->isVisible());
        QCOMPARE(band->lanes(), AllDayBand::ShownLanes);
        const QList<AllDayBand::Bar> bars = band->bars();
        const auto more = std::find_if(bars.begin(), bars.end(), [](const AllDayBand::Bar& bar) { return bar.hiddenCount > 0; });
        QVERIFY(more != bars.end());
        QCOMPARE(bars.size(), AllDayBand::ShownLanes);
        QCOMPARE(more->hiddenCount, WholeDayTitles.size() - (AllDayBand::ShownLanes - 1));
        QCOMPARE(more->hidden.size(), more->hiddenCount);
        const QPoint centre = band->barRect(*more).center();
        QTest::mousePress(band, Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseRelease(band, Qt::LeftButton, Qt::NoModifier, centre);
        QCoreApplication::processEvents();
        QVERIFY(!PopupManager::currentPopup());
        QCOMPARE(calendar->currentMode(), DayMode);
        HiddenTaskList* list = shownHiddenTasks(more->hidden);
        QVERIFY(list);
        choose(list, 0);
        TodoPopupWindow* popup = TodoPopupWindow::instance();
        QTRY_COMPARE(PopupManager::currentPopup(), popup);
        QCOMPARE(popup->todo(), more->hidden.first());
    }

    // The hour scale at the left stands level with the hours of the week in sight, also
    // where a band of whole days pushes them down.
    void shouldKeepTheScaleLevelWithTheHoursUnderTheBand()
    {
        const auto offset = [this](const QDate& date) {
            calendar->setDateTime(at(date, 9));
            calendar->weekMode();
            QCoreApplication::processEvents();
            auto* week = qobject_cast<CalendarWeekView*>(middle()->view());
            const int scale = calendar->leftSide()->hourScale()->mapTo(calendar, QPoint()).y();
            const int column = week->dayWidgets().first()->mapTo(calendar, QPoint()).y();
            return qMakePair(week->band()->isVisible(), scale - column);
        };
        // Opened on a week with a band first: the scale made for the new mode must
        // follow too, not only a scale that sees the band arrive.
        const auto banded = offset(Today);
        const auto plain = offset(Today.addDays(14));
        QVERIFY(!plain.first);
        QVERIFY(banded.first);
        QCOMPARE(banded.second, plain.second);
    }

    void shouldDropTapsWhileAnotherWindowIsCurrent()
    {
        auto* other = new NativeWindow<QWidget>(window);
        other->show();
        QTRY_VERIFY(Window::currentWindow() == other);
        auto* month = qobject_cast<CalendarMonthView*>(middle()->view());
        tap(month->rows().at(1)->dayWidgets().at(2), QPoint(5, 5));
        tap(calendar->leftSide()->weekCells().at(1), QPoint(5, 5));
        QCOMPARE(calendar->modeHistory(), Modes{MonthMode});
        QCOMPARE(Window::currentWindow(), other);
        other->close();
    }

    void shouldReloadOncePerSignalHoweverManyTaps_data()
    {
        QTest::addColumn<QTime>("tapped");
        QTest::addColumn<int>("signal");
        // A free hour opens the new-task chooser, the stand-up its task popup.
        QTest::newRow("task saved from the chooser") << QTime(12, 0) << 0;
        QTest::newRow("task changed in its popup") << QTime(9, 15) << 1;
        QTest::newRow("task popup closed") << QTime(9, 15) << 2;
    }

    void shouldReloadOncePerSignalHoweverManyTaps()
    {
        QFETCH(QTime, tapped);
        QFETCH(int, signal);
        calendar->dayMode();
        const QPoint point(20, dayColumn()->yForTime(QDateTime(Today, tapped)) + 1);
        tap(dayColumn(), point);
        PopupManager::instance()->closePopup();
        QTRY_VERIFY(!PopupManager::currentPopup());
        // Closing the task popup reloaded the views: tap the new day column.
        tap(dayColumn(), point);
        QVERIFY(PopupManager::currentPopup());
        QSignalSpy titled(calendar->pager(), &CalendarContentPager::dateTimeChanged);
        if (signal == 0)
            emit PopupWindow::instance()->updateMainWindow();
        else if (signal == 1)
            emit TodoPopupWindow::instance()->updateTodoView();
        else
            PopupManager::instance()->closePopup();
        QCoreApplication::processEvents();
        // A reload sets the views' date once: the period in sight, again.
        QCOMPARE(titled.count(), 1);
    }

    void shouldLoadEachPageOncePerTap_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("tap");
        // Opening from the home reloads and refreshes the views, then shows them.
        QTest::newRow("opened from the home") << int(WeekMode) << "open";
        QTest::newRow("opened again from the home") << int(WeekMode) << "open hidden";
        QTest::newRow("month to week") << int(MonthMode) << "week";
        QTest::newRow("week to day") << int(WeekMode) << "day";
        QTest::newRow("a week's day tapped") << int(WeekMode) << "day column";
        QTest::newRow("back from the tapped day") << int(WeekMode) << "back";
        QTest::newRow("task popup closed") << int(DayMode) << "popup";
        QTest::newRow("today") << int(WeekMode) << "today";
    }

    // A tap loads each page once, the page in sight first; its neighbours follow once it
    // is painted, and make their views of a new mode only then.
    void shouldLoadEachPageOncePerTap()
    {
        QFETCH(int, from);
        QFETCH(QString, tap);
        calendar->setMode(CalendarMode(from));
        if (tap == QLatin1String("back")) {
            this->tap(qobject_cast<CalendarWeekView*>(middle()->view())->dayWidgets().at(2), QPoint(20, 40));
            QTRY_COMPARE(calendar->currentMode(), DayMode);
        } else if (tap == QLatin1String("open hidden")) {
            window->hide();
        }
        QTRY_VERIFY(!calendar->pager()->isLoadPending());
        QCoreApplication::processEvents();
        QList<CalendarContent*> loaded;
        // The page in sight, painted since it loaded.
        CalendarContent* shown = middle();
        PaintSeen painted(shown);
        QList<CalendarContent*> beforePaint;
        QObject counting;
        for (CalendarContent* page : calendar->pager()->pages()) {
            connect(page, &CalendarContent::loading, &counting, [&, page] {
                loaded.append(page);
                if (page == shown)
                    painted.seen = false;
                else if (!painted.seen)
                    beforePaint.append(page);
                // A page loads in the mode shown, also a neighbour that was in another.
                QCOMPARE(page->mode(), calendar->currentMode());
            });
        }

        if (tap == QLatin1String("open") || tap == QLatin1String("open hidden")) {
            calendar->reLoad();
            calendar->refreshViews();
            window->show();
        } else if (tap == QLatin1String("week")) {
            calendar->weekMode();
        } else if (tap == QLatin1String("day")) {
            calendar->dayMode();
        } else if (tap == QLatin1String("day column")) {
            this->tap(qobject_cast<CalendarWeekView*>(middle()->view())->dayWidgets().at(2), QPoint(20, 40));
        } else if (tap == QLatin1String("back")) {
            back();
        } else if (tap == QLatin1String("popup")) {
            this->tap(dayColumn(), QPoint(20, dayColumn()->yForTime(at(Today, 9, 15)) + 1));
            QVERIFY(PopupManager::currentPopup());
            PopupManager::instance()->closePopup();
        } else {
            calendar->today();
        }
        QTRY_VERIFY(!loaded.isEmpty());
        QCOMPARE(loaded.first(), middle());
        QTRY_VERIFY(!calendar->pager()->isLoadPending());
        QCoreApplication::processEvents();
        for (CalendarContent* page : calendar->pager()->pages())
            QCOMPARE(loaded.count(page), 1);
        QVERIFY(painted.seen);
        QCOMPARE(beforePaint, QList<CalendarContent*>());
    }

    void shouldShowTheNewPeriodInTheViewOfAModeThatComesBack_data()
    {
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("other");
        QTest::newRow("week, through the day") << int(WeekMode) << int(DayMode);
        QTest::newRow("day, through the week") << int(DayMode) << int(WeekMode);
        QTest::newRow("week, through the month") << int(WeekMode) << int(MonthMode);
    }

    // A mode that comes back shows its view again, on the date of the mode it follows and
    // at its first hours, with the tasks of that date as the store holds them now: one
    // added while the other mode showed, none of the period it showed before.
    void shouldShowTheNewPeriodInTheViewOfAModeThatComesBack()
    {
        QFETCH(int, kept);
        QFETCH(int, other);
        const auto shownTitles = [this] {
            QStringList titles;
            for (DayWidget* day : middle()->findChildren<DayWidget*>()) {
                for (Tavix::Todo* task : day->todos())
                    titles.append(task->note);
            }
            return titles;
        };
        calendar->setMode(CalendarMode(kept));
        QTRY_VERIFY(!calendar->pager()->isLoadPending());
        const QPointer<CalendarItemInterface> view = middle()->view();
        QVERIFY(shownTitles().contains(QStringLiteral("Team stand-up")));
        calendar->pager()->changePosition(ContainerDrag::Lowest);

        calendar->setDateTime(at(Fair, 10));
        calendar->setMode(CalendarMode(other));
        QTRY_VERIFY(!calendar->pager()->isLoadPending());
        // Out of sight, the kept view shows nothing.
        QVERIFY2(view, "the view is kept while another mode shows");
        QVERIFY(!view->isVisible());
        for (DayWidget* day : view->findChildren<DayWidget*>())
            QCOMPARE(day->todos(), QList<Tavix::Todo*>());
        Tavix::Todo* added = addTask(Tavix::Pool::instance(), QStringLiteral("Stall inspection"), at(Fair, 15),
                                     at(Fair, 16));

        calendar->setMode(CalendarMode(kept));
        QTRY_VERIFY(!calendar->pager()->isLoadPending());
        QCOMPARE(middle()->view(), view.data());
        QVERIFY(view->isVisible());
        QCOMPARE(calendar->pager()->dateTime().date(), Fair);
        // The fair's days hold no whole-day task: the hours stand where a new view has them.
        QCOMPARE(calendar->pager()->position(), int(ContainerDrag::StartY));
        const QStringList titles = shownTitles();
        QVERIFY2(titles.contains(QStringLiteral("Stall inspection")), qPrintable(titles.join(", ")));
        QVERIFY(titles.contains(QStringLiteral("Stall 1")));
        QVERIFY(!titles.contains(QStringLiteral("Team stand-up")));
        Tavix::Pool::instance()->deleteTodo(added);
    }

    void shouldPaintTheNewModesPageInTheFirstFrameAfterTheTap_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("month to week") << int(MonthMode) << int(WeekMode);
        QTest::newRow("week to day") << int(WeekMode) << int(DayMode);
        QTest::newRow("day to week") << int(DayMode) << int(WeekMode);
        QTest::newRow("day to month") << int(DayMode) << int(MonthMode);
    }

    // The first frame painted after a change of mode shows the new mode's page, not the
    // ground where it is still to come.
    void shouldPaintTheNewModesPageInTheFirstFrameAfterTheTap()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        calendar->setMode(CalendarMode(from));
        QTRY_VERIFY(!calendar->pager()->isLoadPending());
        QCoreApplication::processEvents();
        auto* view = qobject_cast<QGraphicsView*>(window->topLevelWidget());
        QVERIFY(view);
        bool painted = false;
        bool pageShown = false;
        FirstPaint first(view->viewport(), [&] {
            painted = true;
            pageShown = middle()->view()->isVisible() && middle()->mode() == CalendarMode(to);
        });
        calendar->setMode(CalendarMode(to));
        QTRY_VERIFY(painted);
        QVERIFY(pageShown);
    }

    void shouldShowTheGroundOnlyWhereTheBackgroundLetsItThrough_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::newRow("opaque") << QColor(40, 90, 140);
        QTest::newRow("translucent after an opaque one") << QColor(200, 40, 40, 100);
    }

    // The week as the screen shows it: beside the columns (the pager's first pixel, the
    // margin of the hours) the chosen background, over the window's own ground where it
    // lets that through, also in the first frame after an opaque background.
    void shouldShowTheGroundOnlyWhereTheBackgroundLetsItThrough()
    {
        QFETCH(QColor, background);
        const QPixmap kept = Config::instance()->backgroundPixmap();
        const auto restore = qScopeGuard([&kept] { Config::instance()->setBackgroundPixmap(kept); });
        calendar->weekMode();
        QTRY_VERIFY(!calendar->pager()->isLoadPending());
        auto* view = qobject_cast<QGraphicsView*>(window->topLevelWidget());
        QVERIFY(view);
        const auto shown = [this, view](const QColor& color) {
            QPixmap pixmap(calendar->size());
            pixmap.fill(color);
            Config::instance()->setBackgroundPixmap(pixmap);
            calendar->update();
            const QPoint beside = calendar->pager()->mapTo(calendar, QPoint(0, calendar->pager()->height() / 2));
            return view->viewport()->grab().toImage().pixelColor(
                view->mapFromScene(calendar->graphicsProxyWidget()->mapToScene(QPointF(beside))));
        };
        QCOMPARE(shown(QColor(10, 200, 30)), QColor(10, 200, 30));
        QImage expected(1, 1, QImage::Format_ARGB32_Premultiplied);
        expected.fill(calendar->palette().color(QPalette::Window));
        {
            QPainter painter(&expected);
            painter.fillRect(expected.rect(), background);
        }
        const QColor seen = shown(background);
        const QColor wanted = expected.pixelColor(0, 0);
        QVERIFY2(qAbs(seen.red() - wanted.red()) <= 2 && qAbs(seen.green() - wanted.green()) <= 2
                     && qAbs(seen.blue() - wanted.blue()) <= 2,
                 qPrintable(seen.name() + QStringLiteral(" where ") + wanted.name() + QStringLiteral(" shows")));
    }

    // Whatever the popups of the day do, the day stays scrolled where the user left it.
    void shouldKeepTheDaysScrollThroughItsPopups_data()
    {
        QTest::addColumn<QTime>("tapped");
        QTest::addColumn<int>("signal");
        QTest::newRow("task saved from the chooser") << QTime(14, 25) << 0;
        QTest::newRow("task changed in its popup") << QTime(16, 40) << 1;
        QTest::newRow("task popup closed") << QTime(16, 40) << 2;
    }

    void shouldKeepTheDaysScrollThroughItsPopups()
    {
        QFETCH(QTime, tapped);
        QFETCH(int, signal);
        calendar->dayMode();
        const int afternoon = 60 - dayColumn()->yForTime(at(Today, 14));
        calendar->pager()->changePosition(afternoon);
        const int kept = calendar->pager()->position();
        QVERIFY(kept != 60 - dayColumn()->yForTime(at(Today, 8)));
        const int level = scaleOffset();
        tap(dayColumn(), QPoint(20, dayColumn()->yForTime(QDateTime(Today, tapped)) + 1));
        QVERIFY(PopupManager::currentPopup());
        if (signal == 0)
            emit PopupWindow::instance()->updateMainWindow();
        else if (signal == 1)
            emit TodoPopupWindow::instance()->updateTodoView();
        PopupManager::instance()->closePopup();
        QTRY_VERIFY(!PopupManager::currentPopup());
        QCoreApplication::processEvents();
        QCOMPARE(calendar->pager()->position(), kept);
        QCOMPARE(scaleOffset(), level);
    }

    void shouldStayOnTheSwipedDayThroughItsTasksPopup_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("wholeDay");
        QTest::newRow("done") << "done" << false;
        QTest::newRow("deleted") << "deleted" << false;
        QTest::newRow("closed") << "closed" << false;
        // Its bar leaves the band of whole days: the hours below stay where they were.
        QTest::newRow("whole day deleted") << "deleted" << true;
    }

    // Opened on a day from the month and swiped on to the next day but one, the day view
    // stays on the day in sight, and on its hours, whatever the popup of one of its tasks
    // did.
    void shouldStayOnTheSwipedDayThroughItsTasksPopup()
    {
        QFETCH(QString, answer);
        QFETCH(bool, wholeDay);
        const QDate swipedTo = Today.addDays(2);
        Tavix::Pool* pool = Tavix::Pool::instance();
        QPointer<Tavix::Todo> task =
            wholeDay ? addTask(pool, QStringLiteral("Team offsite"), at(swipedTo, 0), at(swipedTo, 23, 59))
                     : addTask(pool, QStringLiteral("Book the hotel"), at(swipedTo, 12), at(swipedTo, 12, 30));
        Dialogs::setAnswerer([](const Dialogs::Request&) { return QVariant(int(QMessageBox::Yes)); });
        const auto restore = qScopeGuard([&task, pool] {
            Dialogs::setAnswerer({});
            if (task)
                pool->deleteTodo(task);
        });
        Screenshots::fitUnderFrame(window->topLevelWidget());
        openDayFromTheMonth(Today);
        swipeDay(true);
        swipeDay(true);
        QCOMPARE(dayColumn()->date(), swipedTo);

        const QTime hours = firstTimeShown();
        if (wholeDay) {
            AllDayBand* band = qobject_cast<CalendarDayView*>(middle()->view())->band();
            QRect bar;
            for (const AllDayBand::Bar& shown : band->bars())
                bar = shown.todo == task ? band->barRect(shown) : bar;
            QVERIFY(!bar.isEmpty());
            touch(band, bar.center());
        } else {
            const TodoWidget* block = nullptr;
            for (const TodoWidget* shown : dayColumn()->blocks())
                block = shown->todo() == task ? shown : block;
            QVERIFY(block);
            touch(dayColumn(), block->geometry().center());
        }
        TodoPopupWindow* popup = TodoPopupWindow::instance();
        QTRY_COMPARE(PopupManager::currentPopup(), popup);
        QCOMPARE(popup->todo(), task.data());
        QTRY_VERIFY(popup->isVisible());
        // The shaded picture of the screen behind the popup, gone once the popup has faded.
        const QPointer<QWidget> backdrop = popup->parentWidget();
        QVERIFY(backdrop);
        if (answer == QLatin1String("closed")) {
            // Beside the popup, on the screen it covers.
            touch(backdrop, QPoint(popup->x() / 2, backdrop->height() / 2));
        } else {
            auto* button = popup->findChild<QAbstractButton*>(answer == QLatin1String("done") ? "doneButton"
                                                                                               : "deleteButton");
            QVERIFY(button && button->isVisible());
            touch(button, button->rect().center());
        }
        QTRY_VERIFY(!PopupManager::currentPopup());
        QTRY_VERIFY(!backdrop);
        QTRY_VERIFY(!calendar->pager()->isLoadPending());
        QCoreApplication::processEvents();
        QCOMPARE(calendar->pager()->dateTime().date(), swipedTo);
        QCOMPARE(dayColumn()->date(), swipedTo);
        QCOMPARE(firstTimeShown(), hours);
        QCOMPARE(window->topLevelWidget()->windowTitle(),
                 Tavix::Pool::localizedShortWeekDay(swipedTo.dayOfWeek()) + QStringLiteral(", ")
                     + Tavix::Pool::localizedLongDate(swipedTo));
        if (answer == QLatin1String("done")) {
            QVERIFY(task && task->is_done);
            QVERIFY(Screenshots::save(calendar, window->topLevelWidget()->grab().toImage(),
                                      QStringLiteral("CalendarDayAfterAction.png"), QStringLiteral("CalendarWidget")));
            VERIFY_SCREEN(calendar);
        } else {
            const bool kept = answer == QLatin1String("closed");
            QVERIFY(task && task->is_deleted != kept);
            QCOMPARE(middle()->currentQuery()->results->contains(task), kept);
        }
    }

    // Swiped day by day over days with a band of whole-day tasks and days without, and
    // back, the day view keeps its first hour in sight and each task block at its hour,
    // with the scale level with them.
    void shouldKeepTheHoursInSightThroughSwipes()
    {
        const QDate conference = Today.addDays(1);
        Tavix::Pool* pool = Tavix::Pool::instance();
        QList<QPointer<Tavix::Todo>> added{
            addTask(pool, QStringLiteral("Keynote"), at(conference, 9), at(conference, 10)),
            addTask(pool, QStringLiteral("Booth duty"), at(conference.addDays(1), 9, 30),
                    at(conference.addDays(1), 11)),
        };
        const auto restore = qScopeGuard([&added, pool] {
            for (Tavix::Todo* task : qAsConst(added)) {
                if (task)
                    pool->deleteTodo(task);
            }
        });
        Screenshots::fitUnderFrame(window->topLevelWidget());
        openDayFromTheMonth(conference);
        auto* view = qobject_cast<CalendarDayView*>(middle()->view());
        QVERIFY(view->band()->isVisible());
        // Below the band, the working day from about eight, as on a day without one.
        const QTime first = firstTimeShown();
        QVERIFY2(qAbs(first.secsTo(QTime(8, 0))) <= 10 * 60, qPrintable(first.toString()));
        const int level = scaleOffset();
        QVERIFY(misplacedTasks().isEmpty());
        for (const bool forward : {true, true, true, true, true, true, false, false, false, false, false, false}) {
            swipeDay(forward);
            const QString day = calendar->pager()->dateTime().date().toString(Qt::ISODate);
            QVERIFY2(firstTimeShown() == first, qPrintable(day + QStringLiteral(" starts at ")
                                                         + firstTimeShown().toString()));
            QVERIFY2(scaleOffset() == level, qPrintable(day + QStringLiteral(": the scale is off its hours")));
            const QStringList wrong = misplacedTasks();
            QVERIFY2(wrong.isEmpty(), qPrintable(day + QStringLiteral(": ") + wrong.join(QStringLiteral(", "))));
        }
        QCOMPARE(calendar->pager()->dateTime().date(), conference);
        QVERIFY(Screenshots::save(calendar, window->topLevelWidget()->grab().toImage(),
                                  QStringLiteral("CalendarDayAfterSwipes.png"), QStringLiteral("CalendarWidget")));
        VERIFY_SCREEN(calendar);
    }

    // The week's "+N" opens the day at the hour of its block, where the same tap lists
    // the tasks behind it.
    void shouldOpenTheDayAtTheHourOfTheWeeksPlusN()
    {
        calendar->setDateTime(at(Interviews, 10));
        calendar->weekMode();
        auto* week = qobject_cast<CalendarWeekView*>(middle()->view());
        QVERIFY(week);
        DayWidget* column = week->dayWidgets().at(Interviews.dayOfWeek() - 1);
        QCOMPARE(column->dateTime().date(), Interviews);
        const TodoWidget* more = nullptr;
        for (const TodoWidget* block : column->blocks())
            more = block->hiddenCount() > 0 ? block : more;
        QVERIFY(more);
        tap(column, more->geometry().center());
        QTRY_COMPARE(calendar->currentMode(), DayMode);
        QCoreApplication::processEvents();
        DayWidget* day = dayColumn();
        QCOMPARE(day->date(), Interviews);
        const TodoWidget* block = nullptr;
        for (const TodoWidget* shown : day->blocks())
            block = shown->hiddenCount() > 0 ? shown : block;
        QVERIFY(block);
        const QRect inPager(day->mapTo(calendar->pager(), block->geometry().topLeft()), block->size());
        QVERIFY2(calendar->pager()->rect().contains(inPager.center()), "the block's hour is in sight");
        tap(day, block->geometry().center());
        QVERIFY(shownHiddenTasks(block->hiddenTodos()));
    }

    void shouldKeepTheModeAndTakeTheDateOnlyWhenJumpToIsDone_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("done") << true;
        QTest::newRow("closed") << false;
    }

    void shouldKeepTheModeAndTakeTheDateOnlyWhenJumpToIsDone()
    {
        QFETCH(bool, accepted);
        calendar->weekMode();
        // The neighbours make their views of the week after the week in sight is painted.
        QTRY_VERIFY(!calendar->pager()->isLoadPending());
        const QDate before = calendar->pager()->dateTime().date();
        const QDateTime chosen = at(QDate(2026, 8, 19), 9);
        bool answered = false;
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || answered)
                return;
            answered = true;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Jump to..."));
            dialog->findChild<TimeChooser*>()->selectDateTime(chosen);
            auto* done = dialog->findChild<QPushButton*>(QStringLiteral("doneButton"));
            QVERIFY(done && done->isVisible());
            QCOMPARE(done->text(), QStringLiteral("Done"));
            if (accepted) {
                QVERIFY(QTest::qWaitForWindowExposed(dialog));
                QVERIFY(Screenshots::saveOver(dialog, window->topLevelWidget(), QStringLiteral("calendar-jump-to.png")));
                VERIFY_SCREEN(dialog);
                done->click();
            }
            else
                dialog->close();
        });
        answer.start(10);
        const int widgets = QApplication::allWidgets().size();
        calendar->jumpToClicked();
        QVERIFY(answered);
        QCOMPARE(calendar->currentMode(), WeekMode);
        QCOMPARE(calendar->pager()->dateTime().date(), accepted ? chosen.date() : before);
        // The dialog took its chooser and everything the chooser made with it.
        QCOMPARE(QApplication::allWidgets().size(), widgets);
    }

    // The month's guide flicks to the next month and back for real: closed, it leaves the
    // month it found, its week rows in order one under the other.
    // The month's guide taps three week numbers, then three days, each where it shows.
    void shouldPointTheMonthsGuideAtWeeksAndDays()
    {
        const GuideMarks marks(calendar, QUrl(GuideModule::pageUrl(QStringLiteral("calendar.qml"))));
        QCOMPARE(marks.count(), 8);
        const auto onOneOf = [this](const QList<DayWidget*>& cells, const QPoint& at) {
            return std::any_of(cells.cbegin(), cells.cend(), [this, at](const DayWidget* cell) {
                return cell->isVisible() && QRect(cell->mapTo(calendar, QPoint()), cell->size()).contains(at);
            });
        };
        for (int step = 0; step < 3; ++step)
            QVERIFY2(onOneOf(calendar->leftSide()->weekCells(), marks.point(step)), qPrintable(QString::number(step + 1)));
        for (int step = 3; step < 6; ++step)
            QVERIFY2(onOneOf(middle()->findChildren<DayWidget*>(), marks.point(step)), qPrintable(QString::number(step + 1)));
    }

    void shouldLeaveTheMonthWholeWhenItsGuideCloses()
    {
        const auto weeks = [this] {
            QList<QDate> shown;
            for (const DayWidget* cell : calendar->leftSide()->weekCells())
                shown << cell->dateTime().date();
            return shown;
        };
        const QList<QDate> before = weeks();
        const QDateTime shownBefore = calendar->pager()->dateTime();
        const int positionBefore = calendar->pager()->position();

        HelpOverlay::instance()->show();
        auto* view = qobject_cast<QQuickWidget*>(HelpOverlay::view());
        QVERIFY(view && view->rootObject());
        QSignalSpy opened(view->rootObject(), SIGNAL(dialogOpened()));
        QVERIFY(opened.wait(60000));
        // Close, as its button answers: the answer, then the fade-out's end.
        QVERIFY(QMetaObject::invokeMethod(view->rootObject(), "dialogClosed", Q_ARG(bool, true)));
        QVERIFY(QMetaObject::invokeMethod(view->rootObject(), "requestHide"));
        QTRY_VERIFY_WITH_TIMEOUT(!HelpOverlay::view() || !HelpOverlay::view()->isVisible(), 10000);
        QTRY_COMPARE(calendar->pager()->position(), positionBefore);
        QVERIFY(Screenshots::save(calendar, calendar->grab().toImage(), "CalendarWidget-month-after-guide.png"));
        QCOMPARE(calendar->pager()->dateTime().date(), shownBefore.date());
        QCOMPARE(weeks(), before);
        // The rows follow one another evenly, with no gap.
        const QList<DayWidget*> cells = calendar->leftSide()->weekCells();
        for (int row = 2; row < cells.size(); ++row)
            QVERIFY(qAbs((cells.at(row)->y() - cells.at(row - 1)->y()) - (cells.at(1)->y() - cells.at(0)->y())) <= 1);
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

    void shouldFreeTheQueriesOfEarlierReloads_data()
    {
        everyMode();
    }

    // The stored tasks stay shown from one reload to the next; they are the pool's, not
    // the old queries', and keep none of them alive.
    void shouldFreeTheQueriesOfEarlierReloads()
    {
        QFETCH(int, mode);
        calendar->setMode(CalendarMode(mode));
        calendar->reLoad();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int queries = Tavix::Pool::instance()->queries->size();
        for (int k = 0; k < 20; ++k) {
            calendar->reLoad();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY(!middle()->findChildren<DayWidget*>().isEmpty());
        QCOMPARE(Tavix::Pool::instance()->queries->size(), queries);
    }

    void shouldLeaveNoBlankStripWhenTheFrameHidesTheMenuBar_data()
    {
        everyMode();
    }

    void shouldLeaveNoBlankStripWhenTheFrameHidesTheMenuBar()
    {
        QFETCH(int, mode);
        calendar->setMode(CalendarMode(mode));
        QMenuBar* bar = window->menuBar();
        QVERIFY(bar);
        // Without a frame the bar shows over the content, and the header stands below it.
        QTRY_COMPARE(calendar->header()->mapTo(calendar, QPoint()).y(), bar->sizeHint().height());
        // The frame shows the menu under its title and hides the bar: the header moves up.
        bar->hide();
        QTRY_COMPARE(calendar->header()->mapTo(calendar, QPoint()).y(), 0);
        QCOMPARE(calendar->leftSide()->mapTo(calendar, QPoint()).y(), calendar->header()->height());
        bar->show();
        QTRY_COMPARE(calendar->header()->mapTo(calendar, QPoint()).y(), bar->sizeHint().height());
    }

    void shouldPaintABackgroundChosenWhileItIsOpen()
    {
        QTemporaryDir pictures;
        const auto picture = [&pictures](const char* name, const QColor& colour) {
            QImage image(40, 24, QImage::Format_RGB32);
            image.fill(colour);
            const QString path = pictures.filePath(QLatin1String(name));
            return image.save(path) ? path : QString();
        };
        const QString red = picture("red.png", QColor(200, 20, 30));
        const QString green = picture("green.png", QColor(20, 160, 60));
        Config* config = Config::instance();
        const QString before = config->backgroundImagePath();
        // The calendar's own ground, without what lies over it.
        const auto ground = [this] {
            QImage image(calendar->size(), QImage::Format_RGB32);
            calendar->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
            return image.pixelColor(image.width() / 2, image.height() / 2);
        };
        config->setBackgroundImagePath(red);
        QCOMPARE(ground(), QColor(200, 20, 30));
        config->setBackgroundImagePath(green);
        QCOMPARE(ground(), QColor(20, 160, 60));
        config->setBackgroundImagePath(before);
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
        QWidget* view = window->topLevelWidget();
        // As the frame shows it: under its bar, which offers the menu.
        Screenshots::fitUnderFrame(view);
        QTRY_COMPARE(calendar->header()->mapTo(calendar, QPoint()).y(), 0);
        QCoreApplication::processEvents();
        QVERIFY(Screenshots::save(calendar, view->grab().toImage(), name + QStringLiteral(".png"),
                                  QStringLiteral("CalendarWidget")));
        VERIFY_SCREEN(calendar);
    }
};

QTEST_MAIN(CalendarWidgetTest)
#include "calendarwidgettest.moc"
