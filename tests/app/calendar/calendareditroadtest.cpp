// The road from the calendar through a task block's popup into the editor and back: the
// windows it came from stay on screen whichever way the editor closes.
#include "CalendarContent.h"
#include "CalendarContentPager.h"
#include "CalendarDayView.h"
#include "CalendarWeekView.h"
#include "CalendarFixture.h"
#include "CalendarWidget.h"
#include "DayWidget.h"
#include "FormView.h"
#include "GraphicsWindow.h"
#include "NativeWindow.h"
#include "PopupManager.h"
#include "Startup.h"
#include "TodoPopupWindow.h"

#include <QAbstractButton>
#include <QApplication>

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
}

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
        // As a user goes: the week, today's column (the day view, a mode of the calendar
        // without a screen of its own), then the task's block.
        calendar()->weekMode();
        auto* week = qobject_cast<CalendarWeekView*>(calendar()->pager()->pages().at(1)->view());
        QVERIFY(week);
        tap(week->dayWidgets().at(Today.dayOfWeek() - 1), at(Today, 12));
        QTRY_COMPARE(calendar()->currentMode(), DayMode);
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
};

QTEST_MAIN(CalendarEditRoadTest)
#include "calendareditroadtest.moc"
