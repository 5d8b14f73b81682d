// The calendar's pager of periods: the neighbours of the shown period, the swipe and its
// snap, the rotation of the pages, the bounds of each page's query and the titles.
#include "CalendarContent.h"
#include "CalendarContentPager.h"
#include "CalendarFixture.h"
#include "Pool.h"
#include "Query.h"
#include "Recurrence.h"
#include "Startup.h"
#include "TodoPopupWindow.h"

#include <QSignalSpy>

using namespace CalendarFixture;

namespace {

const QDateTime Now(QDate(2011, 1, 31), QTime(9, 0), Qt::LocalTime);

// The pager alone in a top-level window, the size the calendar gives it.
struct PagerWindow {
    QWidget top;
    CalendarContentPager* pager = new CalendarContentPager(&top);

    PagerWindow()
    {
        top.resize(725, 380);
        pager->setGeometry(0, 0, 725, 380);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        // The neighbours load after the page in sight is painted.
        QTRY_VERIFY(!pager->isLoadPending());
    }

    QDate date(int page) const { return pager->pages().at(page)->dateTime().date(); }

    // Drags the container from one point of the pager to another and lets the snap end.
    void drag(const QPoint& from, const QPoint& to)
    {
        QSignalSpy rested(pager, &CalendarContentPager::dateTimeChanged);
        press(pager, from);
        moveTo(pager, (from + to) / 2);
        moveTo(pager, to);
        release(pager, to);
        QVERIFY(rested.wait(2000));
    }
};

} // namespace

class CalendarPagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Startup::prepareApplication();
    }

    void init()
    {
        Tavix::Clock::setFixed(Now);
        setWeeksFromMonday(true);
    }

    void cleanup()
    {
        Tavix::Clock::setFixed(QDateTime());
        setWeeksFromMonday(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void shouldPlaceTheMonthsAroundNowWithTheDayClamped()
    {
        PagerWindow w;
        QCOMPARE(w.date(0), QDate(2010, 12, 31));
        QCOMPARE(w.date(1), QDate(2011, 1, 31));
        QCOMPARE(w.date(2), QDate(2011, 2, 28));
        QCOMPARE(w.pager->container()->objectName(), QStringLiteral("[container widget for dayview]"));
        // Month pages are stacked: the middle one is in view.
        QCOMPARE(w.pager->pages().at(1)->mapTo(&w.top, QPoint()), QPoint(0, 0));
    }

    void shouldSwipeToTheNextMonthAndLoadOnlyTheMovedPage()
    {
        PagerWindow w;
        QList<Tavix::Query*> before;
        for (CalendarContent* page : w.pager->pages())
            before.append(page->currentQuery());
        CalendarContent* first = w.pager->pages().at(0);
        w.drag(QPoint(300, 350), QPoint(300, 20));
        QCOMPARE(w.date(1), QDate(2011, 2, 28));
        QCOMPARE(w.pager->pages().at(2), first);
        QCOMPARE(w.date(2), QDate(2011, 3, 31));
        // The page that went round loads once the page in sight is painted.
        QTRY_VERIFY(first->currentQuery() != before.at(0));
        QCOMPARE(w.pager->pages().at(0)->currentQuery(), before.at(1));
        QCOMPARE(w.pager->pages().at(1)->currentQuery(), before.at(2));
        QCOMPARE(w.top.windowTitle(), QStringLiteral("2011 ") + Tavix::Pool::localizedLongMonthName(2));
    }

    // Months page by a swipe to the side as well as up and down: left is the next month.
    void shouldPageTheMonthsBySidewaysSwipes()
    {
        PagerWindow w;
        w.drag(QPoint(650, 200), QPoint(330, 210));
        QCOMPARE(w.date(1), QDate(2011, 2, 28));
        QCOMPARE(w.pager->container()->x(), 0);
        w.drag(QPoint(100, 200), QPoint(420, 190));
        QCOMPARE(w.date(1), QDate(2011, 1, 31));
    }

    void shouldSnapToThePreviousPageAtTheExactMidpoint()
    {
        PagerWindow w;
        w.pager->setMode(WeekMode);
        QWidget* container = w.pager->container();
        const int third = container->width() / 3;
        // Halfway between the previous page (0) and the middle one (third).
        container->move(-third / 2, 0);
        QSignalSpy rested(w.pager, &CalendarContentPager::dateTimeChanged);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(10, 10), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.pager, &up);
        QVERIFY(rested.wait(2000));
        QCOMPARE(w.date(1), QDate(2011, 1, 24));
    }

    void shouldPageOnlyWhenTheDragFitsTheMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("moves");
        QTest::newRow("week, steeper than flat") << int(WeekMode) << QPoint(340, 60) << false;
        QTest::newRow("week, flatter than steep") << int(WeekMode) << QPoint(200, 150) << true;
        QTest::newRow("month, any drag") << int(MonthMode) << QPoint(200, 150) << true;
    }

    void shouldPageOnlyWhenTheDragFitsTheMode()
    {
        QFETCH(int, mode);
        QFETCH(QPoint, to);
        QFETCH(bool, moves);
        PagerWindow w;
        w.pager->setMode(CalendarMode(mode));
        QWidget* container = w.pager->container();
        const QPoint start = container->pos();
        press(w.pager, QPoint(400, 200));
        moveTo(w.pager, to);
        QCOMPARE(container->pos() != start, moves);
        if (mode == MonthMode)
            QCOMPARE(container->x(), start.x());
        QSignalSpy rested(w.pager, &CalendarContentPager::dateTimeChanged);
        release(w.pager, to);
        QVERIFY(rested.wait(2000));
    }

    // A change of date and mode in one step (as the calendar makes one) leaves the
    // neighbours on the periods either side of the new one, whether they load after the
    // page in sight is painted or at once, at a press that swipes to the next one.
    void shouldPlaceTheNeighboursOfANewModeAndDate_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("swipe");
        QTest::addColumn<QDate>("previous");
        QTest::addColumn<QDate>("next");
        const QDate shown(2011, 3, 9);
        QTest::newRow("week") << int(WeekMode) << false << shown.addDays(-7) << shown.addDays(7);
        QTest::newRow("day") << int(DayMode) << false << shown.addDays(-1) << shown.addDays(1);
        QTest::newRow("week, swiped at once") << int(WeekMode) << true << shown << shown.addDays(14);
        QTest::newRow("day, swiped at once") << int(DayMode) << true << shown << shown.addDays(2);
        QTest::newRow("month, swiped at once") << int(MonthMode) << true << shown << QDate(2011, 5, 9);
    }

    void shouldPlaceTheNeighboursOfANewModeAndDate()
    {
        QFETCH(int, mode);
        QFETCH(bool, swipe);
        QFETCH(QDate, previous);
        QFETCH(QDate, next);
        PagerWindow w;
        if (mode == MonthMode) {
            // From the week, so that the month is new as well.
            w.pager->setMode(WeekMode);
            QTRY_VERIFY(!w.pager->isLoadPending());
        }
        {
            const CalendarContentPager::Batch batch(w.pager);
            w.pager->setDateTime(QDateTime(QDate(2011, 3, 9), QTime(9, 0)));
            w.pager->setMode(CalendarMode(mode));
        }
        if (swipe)
            w.drag(QPoint(600, 300), QPoint(100, 20));
        QTRY_VERIFY(!w.pager->isLoadPending());
        QCOMPARE(w.date(0), previous);
        QCOMPARE(w.date(2), next);
        for (CalendarContent* page : w.pager->pages())
            QCOMPARE(int(page->mode()), mode);
    }

    void shouldBoundEachPeriodsQuery_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("monday");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("month") << int(MonthMode) << QDate(2011, 2, 14) << true << QDate(2011, 2, 1) << QDate(2011, 3, 1);
        QTest::newRow("Monday weeks") << int(WeekMode) << QDate(2011, 2, 13) << true << QDate(2011, 2, 7)
                                      << QDate(2011, 2, 14);
        QTest::newRow("Sunday weeks on a Wednesday") << int(WeekMode) << QDate(2011, 2, 16) << false
                                                     << QDate(2011, 2, 13) << QDate(2011, 2, 20);
        QTest::newRow("Sunday weeks on a Sunday") << int(WeekMode) << QDate(2011, 2, 13) << false
                                                  << QDate(2011, 2, 13) << QDate(2011, 2, 20);
        QTest::newRow("day") << int(DayMode) << QDate(2011, 2, 28) << true << QDate(2011, 2, 28) << QDate(2011, 3, 1);
    }

    void shouldBoundEachPeriodsQuery()
    {
        QFETCH(int, mode);
        QFETCH(QDate, day);
        QFETCH(bool, monday);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        setWeeksFromMonday(monday);
        PagerWindow w;
        w.pager->setMode(CalendarMode(mode));
        w.pager->setDateTime(at(day, 15));
        Tavix::Query* query = w.pager->pages().at(1)->currentQuery();
        QVERIFY(query);
        QCOMPARE(query->active_from, at(from, 0));
        QCOMPARE(query->active_to, at(to, 0));
        QVERIFY(query->with_recurring);
        QCOMPARE(query->sort_order, 3);
    }

    void shouldTitleEachMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("monday");
        QTest::addColumn<QString>("title");
        // Sunday 13 February 2011 lies in ISO week 6; with weeks from Sunday it opens the
        // week whose Monday lies in week 7.
        QTest::newRow("week") << int(WeekMode) << true << "Week 6";
        QTest::newRow("week from Sunday") << int(WeekMode) << false << "Week 7";
        QTest::newRow("day") << int(DayMode) << true << "Sun, 2011 Feb 13";
    }

    void shouldTitleEachMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, monday);
        QFETCH(QString, title);
        setWeeksFromMonday(monday);
        PagerWindow w;
        w.pager->setMode(CalendarMode(mode));
        w.pager->setDateTime(at(QDate(2011, 2, 13), 10));
        QCOMPARE(w.top.windowTitle(), title);
    }

    void shouldKeepOnlyTheQueriesItsPagesShow()
    {
        Tavix::Pool* pool = Tavix::Pool::instance();
        const int start = pool->queries->size();
        PagerWindow w;
        for (int k = 0; k < 200; ++k) {
            w.pager->setDateTime(w.pager->dateTime().addMonths(1));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.date(1), QDate(2027, 9, 28));
        QVERIFY(pool->queries->size() - start <= 3);
    }

    // A page that loads again frees the occurrences of its old query once nothing shows
    // them: whether the task popup shows one is asked without making the popup.
    void shouldFreeOldOccurrencesWithoutMakingTheTaskPopup()
    {
        fillStore([](Tavix::Pool* pool) {
            Tavix::Todo* sample = pool->newSample();
            sample->note = QStringLiteral("Daily walk");
            sample->setStartDate(at(Now.date().addDays(-10), 8).toUTC());
            sample->setEndDate(at(Now.date().addDays(-10), 9).toUTC());
            Tavix::Recurrence* rule = pool->newRecurrence();
            rule->is_active = true;
            rule->repeats = Tavix::Daily;
            rule->repeats_every = 1;
            rule->setSample(sample);
            rule->range_start = sample->start_date;
            rule->range_end = sample->start_date.addYears(1);
        });
        Tavix::Pool* pool = Tavix::Pool::instance();
        const int start = pool->queries->size();
        PagerWindow w;
        QVERIFY(!w.pager->pages().at(1)->currentQuery()->occurrences->isEmpty());
        for (int k = 0; k < 3; ++k) {
            w.pager->setDateTime(w.pager->dateTime().addMonths(1));
            QTRY_VERIFY(!w.pager->isLoadPending());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY(pool->queries->size() - start <= 3);
        QVERIFY(!TodoPopupWindow::existing());
    }
};

QTEST_MAIN(CalendarPagerTest)
#include "calendarpagertest.moc"
