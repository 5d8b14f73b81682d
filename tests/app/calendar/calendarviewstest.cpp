// The week, day and month views, the header and the scale at their left.
#include "CalendarDayView.h"
#include "CalendarFixture.h"
#include "CalendarHeader.h"
#include "CalendarLeftSide.h"
#include "CalendarMonthView.h"
#include "CalendarWeekView.h"
#include "DayWidget.h"
#include "Startup.h"

#include <QSignalSpy>

using namespace CalendarFixture;

namespace {

// Drives the calendar's widgets directly: a test sets a date, mode or position, or plays a drag,
// and reads back dates, geometry, signals or a grabbed picture. Helpers turn views into plain
// lists of dates, so that a whole week or month is compared at once. The start of the week is a
// setting shared by the widgets and outlives a slot, so init() puts it back to Monday each time,
// while the clock is fixed once for the whole run. Slots ending in _data supply the rows for the
// slot of the same name.
const QDate June16(2010, 6, 16);

QList<QDate> datesOf(const QList<DayWidget*>& days)
{
    QList<QDate> dates;
    for (const DayWidget* day : days)
        dates.append(day->date());
    return dates;
}

// Seven days from the first, across a month's end if need be: 14 June gives 14 to 20 June.
QList<QDate> week(const QDate& first)
{
    QList<QDate> dates;
    for (int k = 0; k < 7; ++k)
        dates.append(first.addDays(k));
    return dates;
}

// The date of each row's first column is enough to tell the row's week, given the start of the
// week in force.
QList<QDate> rowStarts(const CalendarMonthView& view)
{
    QList<QDate> starts;
    for (const CalendarWeekView* row : view.rows())
        starts.append(row->dayWidgets().first()->date());
    return starts;
}

} // namespace

class CalendarViewsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Startup::prepareApplication();
        Tavix::Clock::setFixed(at(June16, 9, 30));
    }

    // Qt Test runs this before each slot and again before each data row. Some slots end with weeks
    // from Sunday, which would otherwise shift the columns of the next one.
    void init()
    {
        setWeeksFromMonday(true);
    }

    void shouldShowTheWeekThatHoldsTheDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("fromMonday");
        QTest::addColumn<QDate>("first");
        // Wednesday is two days after Monday and three after Sunday, so 16 June goes back to the
        // 14th or the 13th. The rows with Sunday 20 June test the edge, where the same date is
        // either the first or the last day of its week.
        QTest::newRow("Wednesday, weeks from Monday") << June16 << true << QDate(2010, 6, 14);
        QTest::newRow("Wednesday, weeks from Sunday") << June16 << false << QDate(2010, 6, 13);
        QTest::newRow("Sunday begins a Sunday week") << QDate(2010, 6, 20) << false << QDate(2010, 6, 20);
        QTest::newRow("Sunday ends a Monday week") << QDate(2010, 6, 20) << true << QDate(2010, 6, 14);
    }

    void shouldShowTheWeekThatHoldsTheDate()
    {
        QFETCH(QDate, date);
        QFETCH(bool, fromMonday);
        QFETCH(QDate, first);
        setWeeksFromMonday(fromMonday);
        // The week view and a row of the month are the same class in two modes, and both have to
        // find the same seven days.
        for (CalendarMode mode : {WeekMode, MonthMode}) {
            CalendarWeekView view(nullptr, mode);
            view.setDateTime(at(date, 9));
            QCOMPARE(datesOf(view.dayWidgets()), week(first));
        }
    }

    // The weekday is kept while the week changes: from Wednesday 16 June one week on and two back
    // gives Wednesday 9 June, in the week from 7 June.
    void shouldStepWholeWeeks()
    {
        CalendarWeekView view(nullptr, WeekMode);
        view.setDateTime(at(June16, 9));
        view.next(1);
        QCOMPARE(datesOf(view.dayWidgets()), week(QDate(2010, 6, 21)));
        view.previous(2);
        QCOMPARE(datesOf(view.dayWidgets()), week(QDate(2010, 6, 7)));
        QCOMPARE(view.dateTime().date(), QDate(2010, 6, 9));
    }

    void shouldStepWholeDays()
    {
        CalendarDayView view(nullptr, 0);
        view.setDateTime(at(June16, 9));
        view.next(1);
        QCOMPARE(view.dayWidget()->date(), QDate(2010, 6, 17));
        view.previous(2);
        QCOMPARE(view.dayWidget()->date(), QDate(2010, 6, 15));
        QCOMPARE(view.dateTime().date(), QDate(2010, 6, 15));
    }

    // A column keeps its height of 1467 in a view only 430 high, which is why the content has to
    // scroll. At 60 pixels an hour, 24 hours take 1440 of it. The last check fixes the position
    // before any drag, -498, which other tests here start from.
    void shouldGiveTheHourColumnsTheHeightOfTheirArtwork()
    {
        QWidget window;
        window.resize(800, 480);
        auto* day = new CalendarDayView(&window, 0);
        auto* week = new CalendarWeekView(&window, WeekMode);
        day->setGeometry(0, 0, 700, 430);
        week->setGeometry(0, 0, 725, 430);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(day->dayWidget()->size(), QSize(697, 1467));
        QCOMPARE(day->dayWidget()->pixelsPerHour(), 60.0);
        for (const DayWidget* column : week->dayWidgets())
            QCOMPARE(column->height(), 1467);
        QCOMPARE(day->containerY(), -498);
    }

    // The row covers 14 to 20 June. One task reaches in by ending on its Monday, another by
    // starting on its Sunday, and each belongs to that one cell. The other two miss the row by a
    // day on either side: one ends on the 13th, one starts on the 21st.
    void shouldKeepTheTasksThatTouchAMonthRow()
    {
        TaskList tasks;
        Tavix::Todo* before = tasks.add(QStringLiteral("Before"), at(QDate(2010, 6, 10), 9), at(QDate(2010, 6, 14), 9));
        Tavix::Todo* weekend = tasks.add(QStringLiteral("Weekend"), at(QDate(2010, 6, 20), 9), at(QDate(2010, 6, 25), 9));
        tasks.add(QStringLiteral("Next week"), at(QDate(2010, 6, 21), 9), at(QDate(2010, 6, 21), 10));
        tasks.add(QStringLiteral("Gone"), at(QDate(2010, 6, 1), 9), at(QDate(2010, 6, 13), 9));
        CalendarWeekView row(nullptr, MonthMode);
        row.setDateTime(at(June16, 9));
        row.setTodoList(tasks.list());
        const QList<DayWidget*> cells = row.dayWidgets();
        QCOMPARE(cells.at(0)->todos(), QList<Tavix::Todo*>{before});
        for (int k = 1; k < 6; ++k)
            QVERIFY(cells.at(k)->todos().isEmpty());
        QCOMPARE(cells.at(6)->todos(), QList<Tavix::Todo*>{weekend});
    }

    void shouldBuildARowForEveryWeekOfTheMonth_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("fromMonday");
        QTest::addColumn<QList<QDate>>("starts");
        // The fewest rows a month can have: 28 days that start on the first column fill exactly
        // four weeks.
        QTest::newRow("February 2010 begins on a Monday")
            << QDate(2010, 2, 10) << true
            << QList<QDate>{{2010, 2, 1}, {2010, 2, 8}, {2010, 2, 15}, {2010, 2, 22}};
        // Five days of April come before Saturday 1 May, and 5 + 31 = 36 days need a sixth row,
        // which holds only the 31st of May.
        QTest::newRow("May 2010 has 31 days from a Saturday")
            << QDate(2010, 5, 10) << true
            << QList<QDate>{{2010, 4, 26}, {2010, 5, 3}, {2010, 5, 10}, {2010, 5, 17}, {2010, 5, 24}, {2010, 5, 31}};
        QTest::newRow("May 2010 with Sunday weeks")
            << QDate(2010, 5, 10) << false
            << QList<QDate>{{2010, 4, 25}, {2010, 5, 2}, {2010, 5, 9}, {2010, 5, 16}, {2010, 5, 23}, {2010, 5, 30}};
        // With weeks from Sunday, the 31st opens a row of its own instead of closing the fifth.
        QTest::newRow("October 2010 ends on a Sunday")
            << QDate(2010, 10, 1) << false
            << QList<QDate>{{2010, 9, 26}, {2010, 10, 3}, {2010, 10, 10}, {2010, 10, 17}, {2010, 10, 24}, {2010, 10, 31}};
    }

    void shouldBuildARowForEveryWeekOfTheMonth()
    {
        QFETCH(QDate, date);
        QFETCH(bool, fromMonday);
        QFETCH(QList<QDate>, starts);
        setWeeksFromMonday(fromMonday);
        CalendarMonthView view(nullptr, at(date, 9));
        QCOMPARE(rowStarts(view), starts);
        CalendarLeftSide side(nullptr);
        side.setDateTime(at(date, 9));
        // The week numbers at the left stand beside the rows, so there must be as many cells as
        // rows.
        QCOMPARE(side.weekCells().size(), starts.size());
        for (int k = 0; k < starts.size(); ++k) {
            const QDate shown = side.weekCells().at(k)->date();
            // ISO weeks begin on Monday, so a row from Sunday takes its number from its second
            // day. For the row from 25 April 2010 that is Monday the 26th in week 17, while the
            // Sunday itself still belongs to week 16.
            QCOMPARE(DayWidget::shownWeekNumber(shown, fromMonday), starts.at(k).addDays(fromMonday ? 0 : 1).weekNumber());
        }
    }

    // February has no 31st, so the day falls back to the 28th. The view also has to drop a row:
    // January 2010 takes five rows with weeks from Monday, February four.
    void shouldStepWholeMonths()
    {
        CalendarMonthView view(nullptr, at(QDate(2010, 1, 31), 9));
        view.next(1);
        QCOMPARE(view.dateTime().date(), QDate(2010, 2, 28));
        QCOMPARE(rowStarts(view).first(), QDate(2010, 2, 1));
        QCOMPARE(view.rows().size(), 4);
    }

    void shouldHandEveryRowTheTasksAndDays()
    {
        TaskList tasks;
        Tavix::Todo* task = tasks.add(QStringLiteral("Holiday"), at(QDate(2010, 5, 29), 9), at(QDate(2010, 6, 2), 9));
        CalendarMonthView view(nullptr, at(QDate(2010, 5, 10), 9));
        view.setTodoList(tasks.list());
        view.setDays({QDate(2010, 5, 31)});
        const QList<CalendarWeekView*> rows = view.rows();
        // Row 4 begins on 24 May, so its column 5 is Saturday the 29th, where the holiday starts.
        // It goes on into row 5, whose column 0 is 31 May, so both rows must hold the same task.
        QCOMPARE(rows.at(4)->dayWidgets().at(5)->todos(), QList<Tavix::Todo*>{task});
        QCOMPARE(rows.at(5)->dayWidgets().at(0)->todos(), QList<Tavix::Todo*>{task});
        QCOMPARE(rows.at(5)->dayWidgets().at(0)->days(), QList<QDate>{QDate(2010, 5, 31)});
        // refresh() must keep the tasks without a new setTodoList(). The row pointers were fetched
        // before it, so the next check also relies on the row widgets staying alive.
        view.refresh();
        QCOMPARE(rows.at(5)->dayWidgets().at(0)->todos(), QList<Tavix::Todo*>{task});
    }

    void shouldDragTheContainerUpAndDown_data()
    {
        QTest::addColumn<bool>("weekView");
        QTest::addColumn<int>("from");
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<int>("y");
        QTest::newRow("week, up") << true << -498 << QPoint(5, -100) << -598;
        // The move is wider than high, so it does not scroll: the content stays at -498.
        QTest::newRow("week, sideways") << true << -498 << QPoint(150, -100) << -498;
        // Unlimited, this would end at -1250; the content stops at -1150. The next row would reach
        // 150 and stops at 0.
        QTest::newRow("week, far up") << true << -1000 << QPoint(0, -250) << -1150;
        QTest::newRow("week, far down") << true << -100 << QPoint(0, 250) << 0;
        QTest::newRow("day, up") << false << -498 << QPoint(5, -100) << -598;
        QTest::newRow("day, far up") << false << -1000 << QPoint(0, -250) << -1150;
        QTest::newRow("day, far down") << false << -100 << QPoint(0, 250) << 0;
    }

    void shouldDragTheContainerUpAndDown()
    {
        QFETCH(bool, weekView);
        QFETCH(int, from);
        QFETCH(QPoint, move);
        QFETCH(int, y);
        QWidget window;
        window.resize(800, 900);
        CalendarItemInterface* view = weekView ? static_cast<CalendarItemInterface*>(new CalendarWeekView(&window, WeekMode))
                                               : new CalendarDayView(&window, 0);
        view->setGeometry(0, 0, 720, 900);
        // Called by name because the pointer is of the shared base type. It comes before the spy
        // is made, so that the spy records the drag alone.
        QMetaObject::invokeMethod(view, "changePos", Q_ARG(int, from));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy moved(view, SIGNAL(positionChanged(int)));
        const QPoint start(100, 300);
        press(view, start);
        moveTo(view, start + move);
        release(view, start + move);
        const int containerY = weekView ? static_cast<CalendarWeekView*>(view)->containerY()
                                        : static_cast<CalendarDayView*>(view)->containerY();
        QCOMPARE(containerY, y);
        // The signal is expected in every row, also in the sideways one where the position has not
        // changed.
        QVERIFY(!moved.isEmpty());
        QCOMPARE(moved.last().first().toInt(), y);
    }

    // Press and release on one point still send the position, exactly once and unchanged. After
    // that, changePos() moves the content with no mouse involved.
    void shouldReportTheUnchangedPositionOnATap()
    {
        QWidget window;
        window.resize(800, 900);
        auto* view = new CalendarWeekView(&window, WeekMode);
        view->setGeometry(0, 0, 720, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy moved(view, SIGNAL(positionChanged(int)));
        press(view, QPoint(100, 300));
        release(view, QPoint(100, 300));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.first().first().toInt(), -498);
        view->changePos(-700);
        QCOMPARE(view->containerY(), -700);
    }

    void shouldScrollTheHourScaleWithTheContent()
    {
        QWidget window;
        window.resize(200, 900);
        auto* side = new CalendarLeftSide(&window);
        side->setGeometry(0, 0, 75, 900);
        side->setMode(WeekMode);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DayWidget* scale = side->hourScale();
        QVERIFY(scale);
        side->moveDay(-598);
        // The scale stands 18 pixels lower than the content: -598 + 18 = -580. In the other
        // direction the signal takes the 18 off again, so that it reports the content's position.
        QCOMPARE(scale->y(), -580);
        QSignalSpy moved(side, SIGNAL(positionChanged(int)));
        press(side, QPoint(30, 300));
        moveTo(side, QPoint(30, 250));
        // Checked before the release, since the content has to follow during the drag: 50 pixels
        // up take the scale to -630, reported as -648.
        QCOMPARE(moved.last().first().toInt(), -648);
        release(side, QPoint(30, 250));
        // Far down stops at the top of the scale, far up at its bottom.
        side->moveDay(-100);
        press(side, QPoint(30, 100));
        moveTo(side, QPoint(30, 500));
        // The scale was at -82 and a drag of 400 down would take it to 318. It stops at 0, and the
        // signal gives the position after the stop, 0 - 18 = -18.
        QCOMPARE(scale->y(), 0);
        QCOMPARE(moved.last().first().toInt(), -18);
        release(side, QPoint(30, 500));
        side->moveDay(-1000);
        press(side, QPoint(30, 500));
        moveTo(side, QPoint(30, 100));
        // From -982, 400 up would give -1382; the stop is at -1150, reported as -1168.
        QCOMPARE(scale->y(), -1150);
        release(side, QPoint(30, 100));
        QCOMPARE(moved.last().first().toInt(), -1168);
        // The day takes the week's scale, back where a new scale starts, and it still
        // follows the content.
        side->setMode(DayMode);
        QCOMPARE(side->hourScale(), scale);
        // -480 is the content's starting position of -498 plus the same 18.
        QCOMPARE(scale->pos(), QPoint(0, -480));
        QVERIFY(scale->isVisible());
        side->moveDay(-598);
        QCOMPARE(scale->y(), -580);
        side->setMode(MonthMode);
        // The month has no hour scale, so the old pointer is not used from here on. The moveDay()
        // after it has to cope with there being no scale to move.
        QVERIFY(!side->hourScale());
        side->moveDay(-100);
    }

    void shouldSizeTheHeaderByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("size");
        QTest::newRow("week") << int(WeekMode) << QSize(725, 50);
        QTest::newRow("day") << int(DayMode) << QSize(700, 70);
        QTest::newRow("month") << int(MonthMode) << QSize(700, 50);
    }

    // Equal minimum and maximum sizes fix the header, so no layout can stretch it. The mode
    // travels as int, a type that test data takes without registration.
    void shouldSizeTheHeaderByMode()
    {
        QFETCH(int, mode);
        QFETCH(QSize, size);
        CalendarHeader header(nullptr);
        header.setMode(CalendarMode(mode));
        QCOMPARE(header.size(), size);
        QCOMPARE(header.minimumSize(), size);
        QCOMPARE(header.maximumSize(), size);
    }

    void shouldNameTheDaysOfTheWeekWithTheirDates()
    {
        CalendarHeader header(nullptr);
        header.setMode(WeekMode);
        header.setDateTime(QDateTime(QDate(2010, 6, 16), QTime(9, 0)));
        QCOMPARE(header.columnNames(),
                 (QStringList{"Mon 14", "Tue 15", "Wed 16", "Thu 17", "Fri 18", "Sat 19", "Sun 20"}));
        header.setMode(MonthMode);
        // A month's column stands for several weeks, so its name carries no date.
        QCOMPARE(header.columnNames().first(), QStringLiteral("Mon"));
    }

    // The header draws its texts once and keeps the picture: what it paints after a change
    // is what a header made anew in that state paints, and coming back to a state paints
    // what it painted there before.
    void shouldPaintTheTextsOfTheStateItIsIn_data()
    {
        QTest::addColumn<int>("fromMode");
        QTest::addColumn<QDate>("fromDate");
        QTest::addColumn<int>("toMode");
        QTest::addColumn<QDate>("toDate");
        QTest::addColumn<bool>("toMonday");
        QTest::newRow("the next week") << int(WeekMode) << June16 << int(WeekMode) << June16.addDays(7) << true;
        QTest::newRow("the week from Sunday") << int(WeekMode) << June16 << int(WeekMode) << June16 << false;
        QTest::newRow("week to day") << int(WeekMode) << June16 << int(DayMode) << June16 << true;
        QTest::newRow("the next day") << int(DayMode) << June16 << int(DayMode) << June16.addDays(1) << true;
        QTest::newRow("day to month") << int(DayMode) << June16 << int(MonthMode) << June16 << true;
    }

    void shouldPaintTheTextsOfTheStateItIsIn()
    {
        QFETCH(int, fromMode);
        QFETCH(QDate, fromDate);
        QFETCH(int, toMode);
        QFETCH(QDate, toDate);
        QFETCH(bool, toMonday);
        // The mode is set last because setMode() is also what makes the header read the start of
        // the week again. In the Sunday row date and mode stay the same, and this call alone
        // brings the change.
        const auto enter = [](CalendarHeader& header, int mode, const QDate& date) {
            header.setDateTime(at(date, 9));
            header.setMode(CalendarMode(mode));
        };
        CalendarHeader header(nullptr);
        enter(header, fromMode, fromDate);
        const QImage before = header.grab().toImage();
        setWeeksFromMonday(toMonday);
        enter(header, toMode, toDate);
        const QImage after = header.grab().toImage();
        // Guards against an old picture being kept. Without it, two states that look alike would
        // pass the comparison with a fresh header.
        QVERIFY(after != before);
        CalendarHeader fresh(nullptr);
        enter(fresh, toMode, toDate);
        QCOMPARE(after, fresh.grab().toImage());
        // The first picture was taken with weeks from Monday, so the setting must be back before
        // the header returns to that state.
        setWeeksFromMonday(true);
        enter(header, fromMode, fromDate);
        QCOMPARE(header.grab().toImage(), before);
    }

    void shouldDrawTheHeadersTextsOnceWhileTheyStayTheSame()
    {
        CalendarHeader header(nullptr);
        header.setMode(WeekMode);
        header.setDateTime(at(June16, 9));
        // Painting is what draws the texts, so one grab comes before the count is read. A later
        // hour of the same day and the same mode set again must not add to it; another week adds
        // exactly one.
        header.grab();
        const int drawn = header.textsDrawn();
        header.setDateTime(at(June16, 15));
        header.grab();
        header.setMode(WeekMode);
        header.grab();
        QCOMPARE(header.textsDrawn(), drawn);
        header.setDateTime(at(June16.addDays(7), 9));
        header.grab();
        QCOMPARE(header.textsDrawn(), drawn + 1);
    }

    // Every scale shares one picture of its labels: a scale of other hours or another
    // height shows its own, and the first scale shows its own again after them.
    void shouldPaintTheLabelsOfEachHourScale()
    {
        // Each widget is gone when its call returns, so whatever the scales share has to outlive
        // them and must not be taken for a scale of other hours or height.
        const auto scale = [](int hours, int first, int height) {
            DayWidget widget(nullptr, {}, DayWidget::HourScale, hours, first, QDate());
            widget.setFixedSize(70, height);
            return widget.grab().toImage();
        };
        const QImage day = scale(24, 0, 1446);
        const QImage later = scale(24, 1, 1446);
        const QImage shorter = scale(12, 8, 1446);
        const QImage lower = scale(24, 0, 1200);
        QVERIFY(later != day);
        QVERIFY(shorter != day && shorter != later);
        QCOMPARE(lower.height(), 1200);
        // The lower scale has to fit its 24 hours into 1200 pixels and not just show the top of
        // the taller picture.
        QVERIFY(lower != day.copy(0, 0, 70, 1200));
        QCOMPARE(scale(24, 0, 1446), day);
    }

    // A change of the setting alone leaves a header as it is; setMode() and show() are the two
    // moments that take it over. Weekdays count from Monday as 1 to Sunday as 7, so with weeks
    // from Sunday the columns begin 7, 1.
    void shouldTakeAChangedWeekStartAtTheNextShowOrModeChange()
    {
        CalendarHeader header(nullptr);
        QCOMPARE(header.weekdayOfColumn(0), 1);
        setWeeksFromMonday(false);
        QCOMPARE(header.weekdayOfColumn(0), 1);
        header.setMode(WeekMode);
        QCOMPARE(header.weekdayOfColumn(0), 7);
        QCOMPARE(header.weekdayOfColumn(1), 1);
        setWeeksFromMonday(true);
        header.show();
        QCOMPARE(header.weekdayOfColumn(0), 1);
    }
};

QTEST_MAIN(CalendarViewsTest)
#include "calendarviewstest.moc"
