// The day widget: its time scale, what it paints and how it turns a tap into dayClicked.
#include "AllDayBand.h"
#include "CalendarFixture.h"
#include "DayWidget.h"
#include "Startup.h"
#include "TodoPlacement.h"
#include "TodoWidget.h"

#include <QBackingStore>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>

using namespace CalendarFixture;

Q_DECLARE_METATYPE(QVector<TaskSpan>)

// Stands in for the calendar window, which takes the taps of its days.
class TapTaker : public QWidget
{
    Q_OBJECT

public:
    QList<QPoint> taps;

public slots:
    void dayClickedGesture(DayWidget*, QPoint pos) { taps.append(pos); }
};

namespace {

const QDate June16(2010, 6, 16);

// A span from start to end, minutes into the day.
TaskSpan spanAt(int startMinute, int endMinute)
{
    TaskSpan span;
    span.startMs = qint64(startMinute) * 60000;
    span.endMs = qint64(endMinute) * 60000;
    return span;
}

// The columns as the rule gives them, task by task in list order: the lowest column that
// no overlapping task before it holds (a task of an hour or less takes an hour).
QVector<int> columnsByRule(const QVector<TaskSpan>& spans)
{
    const auto endOf = [](const TaskSpan& span) { return qMax(span.endMs, span.startMs + 3600000); };
    QVector<int> columns;
    for (int i = 0; i < spans.size(); ++i) {
        QSet<int> held;
        for (int j = 0; j < i; ++j) {
            const TaskSpan& a = spans.at(i);
            const TaskSpan& b = spans.at(j);
            if (a.startMs == b.startMs || qMax(a.startMs, b.startMs) < qMin(endOf(a), endOf(b)))
                held.insert(columns.at(j));
        }
        int column = 1;
        while (held.contains(column))
            ++column;
        columns.append(column);
    }
    return columns;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// What the window's backing store holds: what the screen shows of it.
QImage onScreen(QWidget* window)
{
    QPaintDevice* device = window->backingStore()->paintDevice();
    if (device->devType() != QInternal::Image)
        return QImage();
    return static_cast<QImage*>(device)->copy(window->rect()).convertToFormat(QImage::Format_RGB32);
}

QImage render(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    widget->render(&image);
    return image;
}

} // namespace

class DayWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Startup::prepareApplication();
        Tavix::Clock::setFixed(at(June16, 9, 30));
    }

    void shouldMapTimesOfDayToPixels_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("y");
        QTest::newRow("midnight") << QTime(0, 0) << 19;
        QTest::newRow("one minute") << QTime(0, 1) << 20;
        QTest::newRow("half past eight") << QTime(8, 30) << 529;
        QTest::newRow("eleven at night") << QTime(23, 0) << 1399;
        QTest::newRow("seconds are ignored") << QTime(23, 59, 59) << 1458;
    }

    void shouldMapTimesOfDayToPixels()
    {
        QFETCH(QTime, time);
        QFETCH(int, y);
        DayWidget column(nullptr, {}, DayWidget::WeekColumn, 24, 0, June16);
        QCOMPARE(column.height(), 1467);
        QCOMPARE(column.pixelsPerHour(), 60.0);
        QCOMPARE(column.yForTime(QDateTime(June16, time)), y);
    }

    // The hour lines of the theme's grid lie where the column puts the hours, so a block
    // of an hour starts on its line, in both column images.
    void shouldDrawEachHourLineOfTheGridAtTheScalesRow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("width");
        QTest::newRow("day column") << int(DayWidget::DayColumn) << 697;
        QTest::newRow("week column") << int(DayWidget::WeekColumn) << 100;
    }

    void shouldDrawEachHourLineOfTheGridAtTheScalesRow()
    {
        QFETCH(int, kind);
        QFETCH(int, width);
        // Not today: today's column has a marker strip at its top.
        const QDate day = Tavix::Clock::currentDate().addDays(-1);
        DayWidget column(nullptr, {day}, DayWidget::Kind(kind), 24, 0, day);
        column.resize(width, 1467);
        const QImage grid = column.grab().toImage();
        QCOMPARE(grid.height(), 1467);
        const auto rowLightness = [&grid](int y) {
            int sum = 0;
            for (int x = 2; x < grid.width() - 2; ++x)
                sum += grid.pixelColor(x, y).lightness();
            return sum / (grid.width() - 4);
        };
        for (int hour = 0; hour <= 24; ++hour) {
            const int expected = 19 + 60 * hour;
            // The hour's line is the lightest row within a quarter hour of it.
            int lightest = -1;
            for (int y = qMax(0, expected - 15); y <= qMin(grid.height() - 1, expected + 15); ++y) {
                if (lightest < 0 || rowLightness(y) > rowLightness(lightest))
                    lightest = y;
            }
            if (hour < 24)
                QCOMPARE(column.yForTime(at(day, hour)), expected);
            QVERIFY2(qAbs(lightest - expected) <= 1,
                     qPrintable(QStringLiteral("%1:00 at row %2, the scale's row %3").arg(hour).arg(lightest).arg(expected)));
        }
    }

    void shouldGiveTheTimeAtAPoint_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QTime>("time");
        QTest::newRow("top of the scale") << QPoint(0, 19) << QTime(0, 0);
        QTest::newRow("last minute of the first hour") << QPoint(300, 78) << QTime(0, 59);
        QTest::newRow("second hour") << QPoint(600, 79) << QTime(1, 0);
        QTest::newRow("above the scale") << QPoint(10, 5) << QTime(0, 0);
        QTest::newRow("below the scale") << QPoint(10, 1500) << QTime(23, 59);
    }

    void shouldGiveTheTimeAtAPoint()
    {
        QFETCH(QPoint, point);
        QFETCH(QTime, time);
        DayWidget column(nullptr, {}, DayWidget::DayColumn, 24, 0, June16);
        QCOMPARE(column.dateTimeAt(point), QDateTime(June16, time));
    }

    void shouldGiveAValidTimeOnAScaleOfFewerThanSixtyPixelsPerHour()
    {
        DayWidget scale(nullptr, {}, DayWidget::HourScale, 24, 0, June16);
        scale.setFixedSize(70, 1446); // 59 whole pixels per hour
        QCOMPARE(scale.dateTimeAt(QPoint(0, 19 + 59 + 29)).time(), QTime(1, 29));
        QVERIFY(scale.dateTimeAt(QPoint(0, 1445)).isValid());
        DayWidget tiny(nullptr, {}, DayWidget::HourScale, 24, 0, June16);
        tiny.setFixedSize(70, 40);
        QCOMPARE(tiny.dateTimeAt(QPoint(0, 30)), QDateTime(June16, QTime(0, 0)));
    }

    void shouldGiveTheDateOfACellWhateverThePoint()
    {
        for (DayWidget::Kind kind : {DayWidget::MonthCell, DayWidget::WeekNumberCell}) {
            DayWidget cell(nullptr, {}, kind, 12, 8, June16);
            QCOMPARE(cell.dateTimeAt(QPoint(0, 0)), QDateTime(June16, QTime(0, 0)));
            QCOMPARE(cell.dateTimeAt(QPoint(50, 90)), QDateTime(June16, QTime(0, 0)));
        }
    }

    void shouldNameTheKindsAsTheCalendarWindowTellsThemApart()
    {
        DayWidget week(nullptr, {}, DayWidget::WeekNumberCell, 12, 8, June16);
        DayWidget cell(nullptr, {}, DayWidget::MonthCell, 12, 8, June16);
        QCOMPARE(week.objectName(), QStringLiteral("DayWidget_fullweek"));
        QCOMPARE(cell.objectName(), QStringLiteral("DayWidget"));
        QVERIFY(qobject_cast<CalendarItemInterface*>(static_cast<QObject*>(&cell)));
    }

    void shouldReportATapWithinTwentyNinePixels_data()
    {
        QTest::addColumn<QList<QPoint>>("moves");
        QTest::addColumn<bool>("tapped");
        QTest::newRow("still") << QList<QPoint>{} << true;
        QTest::newRow("twenty-nine away") << QList<QPoint>{{20, 9}} << true;
        QTest::newRow("thirty away") << QList<QPoint>{{20, 10}} << false;
        QTest::newRow("away and back") << QList<QPoint>{{40, 0}, {0, 0}} << false;
    }

    void shouldReportATapWithinTwentyNinePixels()
    {
        QFETCH(QList<QPoint>, moves);
        QFETCH(bool, tapped);
        TapTaker window;
        window.resize(200, 200);
        auto* cell = new DayWidget(&window, {June16}, DayWidget::MonthCell, 12, 8, June16);
        cell->setGeometry(10, 10, 95, 74);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicked(cell, SIGNAL(dayClicked(DayWidget*,QPoint)));
        const QPoint start(30, 30);
        press(cell, start);
        QPoint last = start;
        for (const QPoint& move : moves) {
            last = start + move;
            moveTo(cell, last);
        }
        release(cell, last);
        QCOMPARE(clicked.count(), tapped ? 1 : 0);
        QCoreApplication::processEvents();
        QCOMPARE(window.taps.size(), tapped ? 1 : 0);
        if (tapped)
            QCOMPARE(window.taps.first(), cell->mapToGlobal(start));
    }

    void shouldTellNobodyOfATapWithoutACalendarAboveAtConstruction()
    {
        // The day finds its calendar when it is made; one that takes it in later hears nothing.
        auto* cell = new DayWidget(nullptr, {June16}, DayWidget::MonthCell, 12, 8, June16);
        TapTaker window;
        window.resize(200, 200);
        cell->setParent(&window);
        cell->setGeometry(10, 10, 95, 74);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicked(cell, SIGNAL(dayClicked(DayWidget*,QPoint)));
        press(cell, QPoint(30, 30));
        release(cell, QPoint(30, 30));
        QCoreApplication::processEvents();
        QCOMPARE(clicked.count(), 1);
        QVERIFY(window.taps.isEmpty());
    }

    void shouldColourTheFirstFourTasksOfAMonthCell()
    {
        TaskList tasks;
        const bool done[] = {true, false, false, true, false};
        for (int k = 0; k < 5; ++k)
            tasks.add(QStringLiteral("Task %1").arg(k), at(June16, 9 + k), at(June16, 10 + k), done[k]);
        DayWidget cell(nullptr, {June16}, DayWidget::MonthCell, 12, 8, June16);
        cell.resize(95, 74);
        cell.setTodoList(tasks.list());
        const QColor green(0, 230, 0);
        const QColor blueGrey(153, 188, 199);
        QCOMPARE(cell.colors(), (QList<QColor>{green, blueGrey, blueGrey, green}));
        const QImage image = render(&cell);
        // The bars start at y 25, 32, 39 and 46; the gradient over them keeps their hue.
        for (int k = 0; k < 4; ++k) {
            const QColor bar = image.pixelColor(40, 27 + 7 * k);
            QCOMPARE(bar.green() > bar.red() + 60, done[k]);
        }
        DayWidget empty(nullptr, {June16}, DayWidget::MonthCell, 12, 8, June16);
        empty.resize(95, 74);
        QCOMPARE(image.pixelColor(40, 27 + 7 * 4), render(&empty).pixelColor(40, 27 + 7 * 4));
    }

    void shouldPaintTodayAsTodayEvenOutsideThePeriod()
    {
        DayWidget today(nullptr, {}, DayWidget::MonthCell, 12, 8, June16);
        DayWidget inMonth(nullptr, {June16.addDays(1)}, DayWidget::MonthCell, 12, 8, June16.addDays(1));
        DayWidget outside(nullptr, {}, DayWidget::MonthCell, 12, 8, June16.addDays(1));
        for (DayWidget* cell : {&today, &inMonth, &outside})
            cell->resize(95, 74);
        const QPoint inside(60, 60);
        const QRgb todayPixel = render(&today).pixel(inside);
        QVERIFY(todayPixel != render(&inMonth).pixel(inside));
        QVERIFY(todayPixel != render(&outside).pixel(inside));
        QVERIFY(render(&inMonth).pixel(inside) != render(&outside).pixel(inside));
    }

    void shouldShowTheWeekOfTheWeeksMonday_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("fromMonday");
        QTest::addColumn<int>("week");
        QTest::newRow("Sunday of a Sunday week") << QDate(2010, 6, 20) << false << 25;
        QTest::newRow("Sunday of a Monday week") << QDate(2010, 6, 20) << true << 24;
        QTest::newRow("31 December in week 1") << QDate(2008, 12, 31) << true << 1;
    }

    void shouldShowTheWeekOfTheWeeksMonday()
    {
        QFETCH(QDate, date);
        QFETCH(bool, fromMonday);
        QFETCH(int, week);
        QCOMPARE(DayWidget::shownWeekNumber(date, fromMonday), week);
    }

    // The sweep over starts in order gives each task the column the rule gives it, for
    // hours of every crowd: one task, a few apart, many at one time, chains of all sorts.
    void shouldGiveEachTaskTheColumnOfTheRule_data()
    {
        QTest::addColumn<QVector<TaskSpan>>("spans");
        QVector<TaskSpan> sameHour;
        for (int k = 0; k < 300; ++k)
            sameHour.append(spanAt(480, 570));
        QTest::newRow("300 at one time") << sameHour;
        QTest::newRow("freed columns taken lowest first")
            << QVector<TaskSpan>{spanAt(0, 180), spanAt(10, 40), spanAt(20, 200), spanAt(75, 90), spanAt(100, 130),
                                 spanAt(185, 190), spanAt(190, 300)};
        QRandomGenerator random(61);
        for (int round = 0; round < 6; ++round) {
            QVector<TaskSpan> spans;
            const int count = 20 + 40 * round;
            for (int k = 0; k < count; ++k) {
                const int start = 5 * random.bounded(0, 24 * 12);
                spans.append(spanAt(start, start + 5 * random.bounded(0, 60)));
            }
            std::sort(spans.begin(), spans.end(),
                      [](const TaskSpan& a, const TaskSpan& b) { return a.startMs < b.startMs; });
            QTest::newRow(qPrintable(QStringLiteral("random, %1 tasks").arg(count))) << spans;
        }
    }

    void shouldGiveEachTaskTheColumnOfTheRule()
    {
        QFETCH(QVector<TaskSpan>, spans);
        const QVector<TodoPlacement::Column> columns = TodoPlacement::columns(spans);
        const QVector<int> expected = columnsByRule(spans);
        QCOMPARE(columns.size(), spans.size());
        for (int i = 0; i < spans.size(); ++i)
            QCOMPARE(columns.at(i).index, expected.at(i));
    }

    // A crowded hour shows the blocks that fit side by side and one "+N" block for the
    // rest; the tasks it hides get no block of their own.
    void shouldGiveHiddenTasksNoBlocks()
    {
        TaskList tasks;
        for (int k = 0; k < 2000; ++k)
            tasks.add(QStringLiteral("Interview %1").arg(k), at(June16, 8), at(June16, 9, 30));
        DayWidget column(nullptr, {June16}, DayWidget::DayColumn, 24, 0, June16);
        column.resize(697, 1467);
        column.setTodoList(tasks.list());
        const int fitting = 697 / TodoWidget::minimumWidth(DayWidget::DayColumn);
        QCOMPARE(column.blocks().size(), fitting);
        const TodoWidget* more = column.blocks().last();
        QCOMPARE(more->hiddenCount(), 2000 - (fitting - 1));
        QCOMPARE(more->hiddenTodos().first(), tasks.list()->at(fitting - 1));
        QCOMPARE(more->hiddenTodos().last(), tasks.list()->last());
        QVERIFY(more->geometry().left() > 0 && more->geometry().right() <= 696);
    }

    // A column out of sight lets go of its tasks; when its mode comes back, its blocks stand
    // side by side as the new list's times say, whether those are the times it last placed
    // or others of as many tasks.
    void shouldPlaceTheListTakenAfterAnEmptyOneByItsOwnTimes_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::newRow("same times") << false;
        QTest::newRow("as many tasks at other times") << true;
    }

    void shouldPlaceTheListTakenAfterAnEmptyOneByItsOwnTimes()
    {
        QFETCH(bool, moved);
        TaskList before;
        before.add(QStringLiteral("Standup"), at(June16, 9), at(June16, 10));
        before.add(QStringLiteral("Review"), at(June16, 9, 30), at(June16, 11));
        const QDateTime reviewStart = moved ? at(June16, 13) : at(June16, 9, 30);
        TaskList after;
        after.add(QStringLiteral("Standup"), at(June16, 9), at(June16, 10));
        after.add(QStringLiteral("Review"), reviewStart, reviewStart.addSecs(90 * 60));
        DayWidget column(nullptr, {June16}, DayWidget::DayColumn, 24, 0, June16);
        column.resize(697, 1467);
        column.setTodoList(before.list());
        QCOMPARE(column.blocks().size(), 2);
        QList<Tavix::Todo*> none;
        column.setTodoList(&none);
        QVERIFY(column.blocks().isEmpty());
        column.setTodoList(after.list());
        const QList<TodoWidget*> blocks = column.blocks();
        QCOMPARE(blocks.size(), 2);
        const int shared = moved ? 1 : 2;
        for (const TodoWidget* block : blocks) {
            QCOMPARE(block->columnCount(), shared);
            QCOMPARE(block->geometry().width(), 697 / shared);
        }
        QCOMPARE(blocks.at(1)->geometry().top(), column.yForTime(reviewStart));
    }

    // A list handed to a column again (a reload, its mode back after an empty list),
    // whether at the size it was placed at or another, stands as a fresh column places it.
    void shouldPlaceAListHandedAgainAsAFreshColumnPlacesIt_data()
    {
        QTest::addColumn<bool>("emptyBetween");
        QTest::addColumn<int>("width");
        QTest::newRow("reloaded") << false << 697;
        QTest::newRow("reloaded at another size") << false << 300;
        QTest::newRow("after an empty list") << true << 697;
        QTest::newRow("after an empty list at another size") << true << 300;
    }

    void shouldPlaceAListHandedAgainAsAFreshColumnPlacesIt()
    {
        QFETCH(bool, emptyBetween);
        QFETCH(int, width);
        TaskList tasks;
        for (int k = 0; k < 40; ++k)
            tasks.add(QStringLiteral("Interview %1").arg(k), at(June16, 8), at(June16, 9, 30));
        tasks.add(QStringLiteral("Dentist"), at(June16, 9), at(June16, 10));
        for (int k = 0; k < 30; ++k)
            tasks.add(QStringLiteral("Call %1").arg(k), at(June16, 14), at(June16, 15));
        DayWidget column(nullptr, {June16}, DayWidget::DayColumn, 24, 0, June16);
        column.resize(697, 1467);
        column.setTodoList(tasks.list());
        if (emptyBetween) {
            QList<Tavix::Todo*> none;
            column.setTodoList(&none);
        }
        column.resize(width, 1467);
        column.setTodoList(tasks.list());
        DayWidget fresh(nullptr, {June16}, DayWidget::DayColumn, 24, 0, June16);
        fresh.resize(width, 1467);
        fresh.setTodoList(tasks.list());
        const QList<TodoWidget*> blocks = column.blocks();
        const QList<TodoWidget*> expected = fresh.blocks();
        QCOMPARE(blocks.size(), expected.size());
        for (int k = 0; k < blocks.size(); ++k) {
            QCOMPARE(blocks.at(k)->todo(), expected.at(k)->todo());
            QCOMPARE(blocks.at(k)->geometry(), expected.at(k)->geometry());
            QCOMPARE(blocks.at(k)->text(), expected.at(k)->text());
            QCOMPARE(blocks.at(k)->hiddenTodos(), expected.at(k)->hiddenTodos());
        }
    }

    // A view loads its tasks before it shows: a column shown at the size it was loaded at
    // keeps its blocks, one that the layout gave another size is placed again for it.
    void shouldPlaceTheBlocksForTheSizeTheColumnShowsAt_data()
    {
        QTest::addColumn<int>("loadedWidth");
        QTest::addColumn<int>("shownWidth");
        QTest::newRow("same size") << 697 << 697;
        QTest::newRow("narrower") << 697 << 300;
        QTest::newRow("wider") << 300 << 697;
    }

    void shouldPlaceTheBlocksForTheSizeTheColumnShowsAt()
    {
        QFETCH(int, loadedWidth);
        QFETCH(int, shownWidth);
        TaskList tasks;
        for (int k = 0; k < 40; ++k)
            tasks.add(QStringLiteral("Interview %1").arg(k), at(June16, 8), at(June16, 9, 30));
        tasks.add(QStringLiteral("Dentist"), at(June16, 14), at(June16, 15));
        DayWidget column(nullptr, {June16}, DayWidget::DayColumn, 24, 0, June16);
        column.resize(loadedWidth, 1467);
        column.setTodoList(tasks.list());
        column.resize(shownWidth, 1467);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        const int fitting = shownWidth / TodoWidget::minimumWidth(DayWidget::DayColumn);
        // The blocks that fit of the crowded hour, the dentist's whole width, and "+N".
        const QList<TodoWidget*> blocks = column.blocks();
        QCOMPARE(blocks.size(), fitting + 1);
        QCOMPARE(blocks.last()->hiddenCount(), 40 - (fitting - 1));
        QCOMPARE(blocks.at(fitting - 1)->todo(), tasks.list()->last());
        QCOMPARE(blocks.at(fitting - 1)->geometry().width(), shownWidth);
        for (const TodoWidget* block : blocks)
            QVERIFY(block->geometry().right() < shownWidth);
    }

    // A crowded band shows its lanes and one "+N" for the whole days it cannot show.
    void shouldShowACrowdedBandsWholeDaysBehindOnePlusN()
    {
        TaskList tasks;
        tasks.add(QStringLiteral("Conference"), at(June16.addDays(-1), 0), at(June16.addDays(1), 23, 59));
        for (int k = 0; k < 5000; ++k)
            tasks.add(QStringLiteral("Holiday %1").arg(k), at(June16, 0), at(June16, 23, 59));
        AllDayBand band(nullptr, 7, AllDayBand::ShownLanes);
        band.setFirstDay(June16.addDays(-2));
        band.setSpans(TaskSpan::of(tasks.list()));
        QCOMPARE(band.lanes(), AllDayBand::ShownLanes);
        QList<AllDayBand::Bar> shown;
        QList<AllDayBand::Bar> more;
        for (const AllDayBand::Bar& bar : band.bars())
            (bar.hiddenCount > 0 ? more : shown).append(bar);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).todo, tasks.list()->at(0));
        QCOMPARE(shown.at(1).todo, tasks.list()->at(1));
        QVERIFY(shown.at(1).title.startsWith(QStringLiteral("Holiday 0")));
        QCOMPARE(more.size(), 1);
        QCOMPARE(more.first().firstDay, 2);
        QCOMPARE(more.first().hiddenCount, 4999);
        QCOMPARE(more.first().hidden.last(), tasks.list()->last());
    }

    // A "+N" block shows its count whole, in a week column's narrow block too, up to the
    // largest store.
    void shouldShowTheCountOfAMoreBlockWhole_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("hidden");
        for (const int mode : {int(DayWidget::WeekColumn), int(DayWidget::DayColumn)}) {
            const QString view = mode == DayWidget::WeekColumn ? QStringLiteral("week: ") : QStringLiteral("day: ");
            for (const int hidden : {6, 4999, 49992, 999999})
                QTest::newRow(qPrintable(view + QString::number(hidden))) << mode << hidden;
        }
    }

    void shouldShowTheCountOfAMoreBlockWhole()
    {
        QFETCH(int, mode);
        QFETCH(int, hidden);
        // As wide as the last of the blocks side by side in a week column of 100 pixels or
        // in the day column.
        const int columnWidth = mode == DayWidget::WeekColumn ? 100 : 697;
        const int width = columnWidth / (columnWidth / TodoWidget::minimumWidth(mode));
        QList<Tavix::Todo*> tasks;
        tasks.reserve(hidden);
        for (int k = 0; k < hidden; ++k)
            tasks.append(nullptr);
        TodoWidget block(mode, tasks);
        block.setGeometry(QRect(0, 0, width, 90));
        QCOMPARE(block.text(), QStringLiteral("+%1").arg(hidden));
        QVERIFY2(QFontMetrics(block.font()).horizontalAdvance(block.text()) <= width - 2,
                 qPrintable(QString::number(block.font().pointSize())));
        QVERIFY(block.font().pointSize() >= 6);
    }

    // Every paint of a showing is done once the screen shows a fresh paint and a while
    // passes, pending updates flushed, without a paint: a busy machine may deliver the
    // window system's events late.
    static bool settle(QWidget* window, const PaintCounter& counter)
    {
        if (!QTest::qWaitFor([&] { return counter.paints > 0 && showsAFreshPaint(window); }))
            return false;
        for (int seen = -1; seen != paintsOfTheNextFrame(counter);) {
            seen = counter.paints;
            QTest::qWait(500);
        }
        return true;
    }

    // The paints of the frame that follows a change, as the event loop paints it.
    static int paintsOfTheNextFrame(const PaintCounter& counter)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
        return counter.paints;
    }

    // Whether the window on the screen shows what a fresh paint of it shows.
    static bool showsAFreshPaint(QWidget* window)
    {
        const QImage shown = onScreen(window);
        return !shown.isNull() && shown == window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // A reload hands a shown column its tasks again: the screen then shows what a fresh
    // paint of the column shows, and a reload that changes nothing paints nothing.
    void shouldShowOnScreenWhatAReloadChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("paints");
        QTest::newRow("nothing") << QString() << false;
        QTest::newRow("a title edited") << QStringLiteral("title") << true;
        QTest::newRow("a task ticked done") << QStringLiteral("done") << true;
        QTest::newRow("a task moved an hour on") << QStringLiteral("move") << true;
        QTest::newRow("a task removed") << QStringLiteral("remove") << true;
        QTest::newRow("a task added to the crowded hour") << QStringLiteral("crowd") << true;
        QTest::newRow("a task added out of sight") << QStringLiteral("late") << false;
    }

    void shouldShowOnScreenWhatAReloadChanged()
    {
        QFETCH(QString, change);
        QFETCH(bool, paints);
        TaskList tasks;
        // A crowded hour ("+N" in the day column) and a few tasks beside it.
        for (int k = 0; k < 12; ++k)
            tasks.add(QStringLiteral("Interview %1").arg(k), at(June16, 8), at(June16, 9));
        Tavix::Todo* dentist = tasks.add(QStringLiteral("Dentist"), at(June16, 10), at(June16, 11));
        tasks.add(QStringLiteral("Lunch with Mia"), at(June16, 12), at(June16, 13), false, true);
        QWidget window;
        window.resize(697, 500);
        auto* column = new DayWidget(&window, {June16}, DayWidget::DayColumn, 24, 0, June16);
        column->setGeometry(0, -420, 697, 1467);
        column->setTodoList(tasks.list());
        PaintCounter counter;
        column->installEventFilter(&counter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(settle(&window, counter));
        const QString more = column->blocks().last()->text();
        QVERIFY(more.startsWith(QLatin1Char('+')));

        if (change == QLatin1String("title")) {
            dentist->format_string = QStringLiteral("Orthodontist %-1%");
        } else if (change == QLatin1String("done")) {
            dentist->is_done = true;
        } else if (change == QLatin1String("move")) {
            dentist->setStartDate(at(June16, 11));
            dentist->setEndDate(at(June16, 12));
        } else if (change == QLatin1String("remove")) {
            tasks.list()->removeOne(dentist);
        } else if (change == QLatin1String("crowd")) {
            tasks.add(QStringLiteral("Interview 12"), at(June16, 8), at(June16, 9));
        } else if (change == QLatin1String("late")) {
            tasks.add(QStringLiteral("Dinner"), at(June16, 20), at(June16, 21));
        }
        counter.paints = 0;
        column->setTodoList(tasks.list());
        // A fresh paint below (grab) is no paint of the reload.
        const int reloadPaints = paintsOfTheNextFrame(counter);
        if (change == QLatin1String("crowd"))
            QCOMPARE(column->blocks().last()->text(), QStringLiteral("+%1").arg(more.mid(1).toInt() + 1));
        QVERIFY(showsAFreshPaint(&window));
        QCOMPARE(reloadPaints > 0, paints);
    }

    // The band above the hours, handed its tasks again, shows what a fresh paint shows and
    // paints nothing where nothing changed.
    void shouldShowOnScreenWhatAReloadChangedInTheBand_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("paints");
        QTest::newRow("nothing") << QString() << false;
        QTest::newRow("a title edited") << QStringLiteral("title") << true;
        QTest::newRow("a whole day added behind \"+N\"") << QStringLiteral("crowd") << true;
    }

    void shouldShowOnScreenWhatAReloadChangedInTheBand()
    {
        QFETCH(QString, change);
        QFETCH(bool, paints);
        TaskList tasks;
        Tavix::Todo* trip = tasks.add(QStringLiteral("Trip"), at(June16, 0), at(June16.addDays(1), 23, 59));
        for (int k = 0; k < 4; ++k)
            tasks.add(QStringLiteral("Holiday %1").arg(k), at(June16, 0), at(June16, 23, 59));
        QWidget window;
        window.resize(720, 100);
        auto* band = new AllDayBand(&window, 7, AllDayBand::ShownLanes);
        band->setGeometry(0, 0, 720, 0);
        band->setFirstDay(June16.addDays(-2));
        band->setSpans(TaskSpan::of(tasks.list()));
        PaintCounter counter;
        band->installEventFilter(&counter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(settle(&window, counter));
        if (change == QLatin1String("title"))
            trip->format_string = QStringLiteral("Journey %-1%");
        else if (change == QLatin1String("crowd"))
            tasks.add(QStringLiteral("Holiday 4"), at(June16, 0), at(June16, 23, 59));
        counter.paints = 0;
        band->setSpans(TaskSpan::of(tasks.list()));
        const int reloadPaints = paintsOfTheNextFrame(counter);
        QVERIFY(showsAFreshPaint(&window));
        QCOMPARE(reloadPaints > 0, paints);
    }

    void shouldDropTheTasksOfTheOldDayWhenTheDateChanges()
    {
        TaskList tasks;
        tasks.add(QStringLiteral("Dentist"), at(June16, 10), at(June16, 11));
        DayWidget column(nullptr, {June16}, DayWidget::DayColumn, 24, 0, June16);
        column.setTodoList(tasks.list());
        QCOMPARE(column.blocks().size(), 1);
        column.setDateTime(at(June16, 12));
        QCOMPARE(column.blocks().size(), 1);
        column.next(1);
        QCOMPARE(column.date(), June16.addDays(1));
        QVERIFY(column.blocks().isEmpty());
    }
};

QTEST_MAIN(DayWidgetTest)
#include "daywidgettest.moc"
