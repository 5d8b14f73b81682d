// Which tasks a day shows and where their blocks go.
#include "AllDayBand.h"
#include "CalendarDayView.h"
#include "CalendarFixture.h"
#include "CalendarWeekView.h"
#include "DayWidget.h"
#include "Startup.h"
#include "TaskSpan.h"
#include "TodoWidget.h"

#include <QRandomGenerator>

using namespace CalendarFixture;

namespace {

// A Wednesday, so it has index 2 in a week that starts on Monday.
const QDate June16(2010, 6, 16);

// One task of the placement table. An invalid end stands for midnight at the end of the day, which
// a QTime cannot express.
struct Span {
    QTime start;
    QTime end;
};

// Turns a time of the table into one on 16 June: QTime(23, 59) gives 23:59 that day, QTime() gives
// 0:00 on 17 June. Only hours and minutes are carried over.
QDateTime timeOf(const QTime& time)
{
    // 24:00 is the next midnight.
    return time.isValid() ? at(June16, time.hour(), time.minute()) : at(June16.addDays(1), 0);
}

// Whether a block shows its title in lines of whole words that fit its width, the last
// one ending with "…" when the title goes on.
bool brokenAtBlanks(const TodoWidget* block, const QString& title)
{
    const QStringList words = title.split(QLatin1Char(' '));
    const QFontMetrics metrics(block->font());
    // The block's text carries its own line breaks as U+2028 characters, so each part is one line
    // as it is drawn.
    const QStringList lines = block->text().split(QChar::LineSeparator);
    for (const QString& line : lines) {
        if (metrics.horizontalAdvance(line) > block->textRect().width())
            return false;
        for (const QString& token : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // A word wider than the block shows what fits of it, and "…".
            const bool cut = token.endsWith(QChar(0x2026));
            // For "budg…" the word is "budg", which passes as the beginning of "budget". A whole
            // word followed by "…" passes too, since each word begins with itself.
            const QString word = cut ? token.chopped(1) : token;
            const bool known = std::any_of(words.begin(), words.end(), [&](const QString& whole) {
                return cut ? whole.startsWith(word) : whole == word;
            });
            // A "…" standing alone leaves an empty word, which is accepted: the title was cut
            // between two words.
            if (!known && !word.isEmpty())
                return false;
        }
    }
    return !lines.isEmpty();
}

// Every pair of visible blocks of a column lies apart.
bool blocksApart(const DayWidget& column)
{
    const QList<TodoWidget*> blocks = column.blocks();
    // The inner loop starts behind the outer one, so each pair is compared once and no block with
    // itself.
    for (int i = 0; i < blocks.size(); ++i) {
        for (int j = i + 1; j < blocks.size(); ++j) {
            // Blocks that only touch count as apart: one at x 0 with width 232 ends at pixel 231,
            // and its neighbour may start at 232.
            if (blocks.at(i)->geometry().intersects(blocks.at(j)->geometry()))
                return false;
        }
    }
    return true;
}

} // namespace

// The macro has to stand at global scope, which is why the unnamed namespace is closed before it
// and opened again after it. It lets QList<Span> be a column of test data.
Q_DECLARE_METATYPE(Span)

namespace {

// The tasks of one case of the views' table, around Wednesday 16 June 2010.
void addCase(TaskList& tasks, const QString& name)
{
    // The 19th, so the weekend case fills days 5 and 6 of the week and lies outside the day view
    // of the 16th. The names compared below must match those in the table exactly, since a name
    // that fits no branch adds no task.
    const QDate saturday = June16.addDays(3);
    if (name == "crossing midnight")
        tasks.add(QStringLiteral("Night train to Vienna"), at(June16, 22), at(June16.addDays(1), 2));
    else if (name == "whole day")
        tasks.add(QStringLiteral("Laundry"), at(June16, 0), at(June16, 23, 59));
    else if (name == "several days")
        tasks.add(QStringLiteral("Weekend at the lake"), at(saturday, 0), at(saturday.addDays(1), 23, 59));
    else if (name == "one minute")
        tasks.add(QStringLiteral("Take the pill"), at(June16, 14), at(June16, 14, 1));
    else if (name == "two minutes")
        tasks.add(QStringLiteral("Feed the cat"), at(June16, 14), at(June16, 14, 2));
    else if (name == "eight at one hour") {
        for (int k = 1; k <= 8; ++k)
            tasks.add(QStringLiteral("Interview %1").arg(k), at(June16, 10), at(June16, 11));
    } else if (name == "fifteen at one hour") {
        for (int k = 1; k <= 15; ++k)
            tasks.add(QStringLiteral("Interview %1").arg(k), at(June16, 10), at(June16, 11));
    } else if (name == "ten at one hour, ten half an hour later") {
        for (int k = 1; k <= 10; ++k)
            tasks.add(QStringLiteral("Interview %1").arg(k), at(June16, 10), at(June16, 11));
        // The calls start at 10:30 while the interviews run until 11:00, so all twenty tasks hang
        // together in one overlapping group.
        for (int k = 1; k <= 10; ++k)
            tasks.add(QStringLiteral("Call %1").arg(k), at(June16, 10, 30), at(June16, 11, 30));
    } else if (name == "five whole days") {
        // Three on Wednesday alone, two across Wednesday and Thursday.
        for (const QString& title : {QStringLiteral("Laundry"), QStringLiteral("Garden"), QStringLiteral("Taxes")})
            tasks.add(title, at(June16, 0), at(June16, 23, 59));
        tasks.add(QStringLiteral("Conference"), at(June16, 0), at(June16.addDays(1), 23, 59));
        tasks.add(QStringLiteral("Visitors"), at(June16, 0), at(June16.addDays(1), 23, 59));
    } else if (name == "long title in 15 minutes") {
        tasks.add(QStringLiteral("Review the budget with Jonas and the whole finance team today"), at(June16, 16),
                  at(June16, 16, 15));
    }
}

} // namespace

// Places tasks in day columns, in the week and day views and in the band of whole days, and checks
// geometry, counts, wording and pixels. The tests of a single day column share the member that
// init() builds anew; the others make their own widgets.
class TodoPlacementTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DayWidget> column;

private slots:
    void initTestCase()
    {
        Startup::prepareApplication();
        // Fixing the clock also fixes "this year" as 2010, on which the short dates of the band's
        // bars depend.
        Tavix::Clock::setFixed(at(June16, 8, 0));
    }

    void init()
    {
        // init() runs before every test and every row of its data, so no row sees the date or the
        // blocks that the one before it left in the column.
        column.reset(new DayWidget(nullptr, {June16}, DayWidget::DayColumn, 24, 0, June16));
        // The expected rectangles hold for this size only: one pixel a minute, with midnight at y
        // 19. So 10:00 lies at 19 + 600 = 619 and 14:00 at 19 + 840 = 859.
        column->resize(697, 1467);
    }

    void shouldPlaceBlocksSideBySide_data()
    {
        // Spans, blocks and columns go together by position: the k-th span is expected to give the
        // k-th rectangle and the k-th pair of column number, counted from 1, and number of
        // columns.
        QTest::addColumn<QList<Span>>("spans");
        QTest::addColumn<QList<QRect>>("blocks");
        QTest::addColumn<QList<QPoint>>("columns"); // index, count
        // Ninety minutes are 90 pixels, less 2 that stay free below the block: 88.
        QTest::newRow("ninety minutes") << QList<Span>{{QTime(10, 0), QTime(11, 30)}}
                                        << QList<QRect>{{0, 619, 697, 88}} << QList<QPoint>{{1, 1}};
        // A task that ends when it starts is drawn as an hour: 60 - 2 = 58 pixels.
        QTest::newRow("no length") << QList<Span>{{QTime(14, 0), QTime(14, 0)}} << QList<QRect>{{0, 859, 697, 58}}
                                   << QList<QPoint>{{1, 1}};
        // However short, a block is a line of its font high.
        const int line = TodoWidget::minimumHeight(DayWidget::DayColumn);
        // By the minute this block would be 2 - 2 = 0 pixels high, so the least height takes over.
        QTest::newRow("two minutes") << QList<Span>{{QTime(14, 0), QTime(14, 2)}}
                                     << QList<QRect>{{0, 859, 697, line}} << QList<QPoint>{{1, 1}};
        QTest::newRow("three minutes") << QList<Span>{{QTime(14, 0), QTime(14, 3)}}
                                       << QList<QRect>{{0, 859, 697, line}} << QList<QPoint>{{1, 1}};
        // 23:00 lies at 19 + 1380 = 1399, and the 59 minutes up to 23:59 give 59 - 2 = 57 pixels.
        QTest::newRow("last hour") << QList<Span>{{QTime(23, 0), QTime(23, 59)}} << QList<QRect>{{0, 1399, 697, 57}}
                                   << QList<QPoint>{{1, 1}};
        QTest::newRow("to midnight") << QList<Span>{{QTime(23, 0), QTime()}} << QList<QRect>{{0, 1399, 697, 58}}
                                     << QList<QPoint>{{1, 1}};
        // A task that starts just when another ends does not overlap it, so both keep the full
        // width. The first block ends before y 677 and the second starts at 679.
        QTest::newRow("back to back") << QList<Span>{{QTime(10, 0), QTime(11, 0)}, {QTime(11, 0), QTime(12, 0)}}
                                      << QList<QRect>{{0, 619, 697, 58}, {0, 679, 697, 58}}
                                      << QList<QPoint>{{1, 1}, {1, 1}};
        // For sharing the width each task counts as an hour, so the one from 10:00 to 10:30 holds
        // its column until 11:00 and the one at 10:45 has to go beside it. The heights still
        // follow the real half hours: 30 - 2 = 28. Each column is 697 / 2 = 348 wide, rounded
        // down.
        QTest::newRow("short tasks take an hour of room")
            << QList<Span>{{QTime(10, 0), QTime(10, 30)}, {QTime(10, 45), QTime(11, 15)}}
            << QList<QRect>{{0, 619, 348, 28}, {348, 664, 348, 28}} << QList<QPoint>{{1, 2}, {2, 2}};
        // 697 / 3 is 232 rounded down, so the columns start at 0, 232 and 464 and one pixel is
        // left over at the right.
        QTest::newRow("three at once")
            << QList<Span>{{QTime(9, 0), QTime(10, 0)}, {QTime(9, 0), QTime(10, 0)}, {QTime(9, 0), QTime(10, 0)}}
            << QList<QRect>{{0, 559, 232, 58}, {232, 559, 232, 58}, {464, 559, 232, 58}}
            << QList<QPoint>{{1, 3}, {2, 3}, {3, 3}};
        // The first task ends at 10:00, so the one at 10:30 takes column 1 again. It still counts
        // three columns, as it overlaps the two tasks that run until 11:00, and these overlap the
        // first.
        QTest::newRow("a later task takes the column freed before it")
            << QList<Span>{{QTime(9, 0), QTime(10, 0)},
                           {QTime(9, 30), QTime(11, 0)},
                           {QTime(9, 45), QTime(11, 0)},
                           {QTime(10, 30), QTime(11, 0)}}
            << QList<QRect>{{0, 559, 232, 58}, {232, 589, 232, 88}, {464, 604, 232, 73}, {0, 649, 232, 28}}
            << QList<QPoint>{{1, 3}, {2, 3}, {3, 3}, {1, 3}};
    }

    void shouldPlaceBlocksSideBySide()
    {
        QFETCH(QList<Span>, spans);
        QFETCH(QList<QRect>, blocks);
        QFETCH(QList<QPoint>, columns);
        TaskList tasks;
        for (const Span& span : spans)
            tasks.add(QStringLiteral("Meeting"), timeOf(span.start), timeOf(span.end));
        column->setTodoList(tasks.list());
        const QList<TodoWidget*> placed = column->blocks();
        // The counts are compared first, so that a missing block ends the test before the loop
        // reads past a list.
        QCOMPARE(placed.size(), blocks.size());
        for (int k = 0; k < placed.size(); ++k) {
            QCOMPARE(placed.at(k)->geometry(), blocks.at(k));
            QCOMPARE(QPoint(placed.at(k)->columnIndex(), placed.at(k)->columnCount()), columns.at(k));
        }
        QVERIFY(blocksApart(*column));
    }

    void shouldCutATaskAcrossMidnightAtTheDaysEdges()
    {
        TaskList tasks;
        tasks.add(QStringLiteral("Night shift"), at(June16, 22), at(June16.addDays(1), 2));
        column->setTodoList(tasks.list());
        QCOMPARE(column->blocks().size(), 1);
        // The evening part starts at 19 + 22 * 60 = 1339 and runs two hours to midnight: 120 - 2 =
        // 118 pixels.
        QCOMPARE(column->blocks().first()->geometry(), QRect(0, 1339, 697, 118));
        column->setDateTime(at(June16.addDays(1), 0));
        column->setTodoList(tasks.list());
        QCOMPARE(column->blocks().size(), 1);
        // On the 17th the same task starts at the top, at midnight's y 19, with the two hours up
        // to 2:00.
        QCOMPARE(column->blocks().first()->geometry(), QRect(0, 19, 697, 118));
        column->setDateTime(at(June16.addDays(2), 0));
        column->setTodoList(tasks.list());
        QVERIFY(column->blocks().isEmpty());
    }

    void shouldGiveEveryTaskWithTimesABlockAndWholeDaysNone()
    {
        TaskList tasks;
        // From 0:00 to 23:59 counts as a whole day, so this task gets no block in the column.
        Tavix::Todo* wholeDay = tasks.add(QStringLiteral("Laundry"), at(June16, 0), at(June16, 23, 59));
        tasks.add(QStringLiteral("Lunch"), at(June16, 12), at(June16, 13));
        Tavix::Todo* plain = tasks.add(QStringLiteral("Call Anna"), at(June16, 15), at(June16, 16));
        // The title no longer has a place for the date. The block must depend on the task's times,
        // not on what its format shows.
        plain->format_string = QStringLiteral("Call Anna");
        column->setTodoList(tasks.list());
        QCOMPARE(column->todos().size(), 2);
        QVERIFY(!column->todos().contains(wholeDay));
        QVERIFY(column->todos().contains(plain));
    }

    // What the week and day views show of each kind of task: blocks in the columns (at
    // least a line high and a readable width), a "+N" block for what does not fit beside
    // them, and bars in the band for whole days.
    void shouldShowEveryKindOfTaskInTheWeekAndDayViews_data()
    {
        QTest::addColumn<bool>("week");
        QTest::addColumn<QString>("tasks");
        QTest::addColumn<int>("blocksOn16"); // task blocks on 16 June
        // Compared in the week view only, since the day view has no column for the 17th.
        QTest::addColumn<int>("blocksOn17");
        // Where tasks overlap, the shown ones and N add up to the whole case: fifteen are 1 + 14
        // in the week and 9 + 6 in the day, twenty are 1 + 19 and 9 + 11.
        QTest::addColumn<int>("more"); // N of the "+N" block on 16 June, 0 for none
        QTest::addColumn<QList<QPoint>>("bars"); // first and last day of each bar, 0 = the first day shown
        // Of five whole days two get bars on Wednesday and the third lane counts the rest, 5 - 2 =
        // 3. In the week a further bar lies on Thursday alone. It can be no task's own bar, since
        // both tasks of that day start on Wednesday: it is Thursday's count.
        QTest::addColumn<int>("bandMore"); // N of the band's "+N" bar on 16 June, 0 for none
        for (const bool week : {true, false}) {
            const QString view = week ? QStringLiteral("week: ") : QStringLiteral("day: ");
            const int wednesday = week ? 2 : 0;
            // The week has a column for each side of midnight and shows a part in both; the day
            // view shows only the evening part.
            QTest::newRow(qPrintable(view + "crossing midnight"))
                << week << "crossing midnight" << 1 << (week ? 1 : 0) << 0 << QList<QPoint>{} << 0;
            QTest::newRow(qPrintable(view + "whole day")) << week << "whole day" << 0 << 0 << 0
                                                          << QList<QPoint>{{wednesday, wednesday}} << 0;
            // Saturday and Sunday are days 5 and 6 of a week from Monday. The day view shows
            // Wednesday, so its band stays empty.
            QTest::newRow(qPrintable(view + "several days"))
                << week << "several days" << 0 << 0 << 0 << (week ? QList<QPoint>{{5, 6}} : QList<QPoint>{}) << 0;
            QTest::newRow(qPrintable(view + "one minute")) << week << "one minute" << 1 << 0 << 0 << QList<QPoint>{} << 0;
            QTest::newRow(qPrintable(view + "two minutes")) << week << "two minutes" << 1 << 0 << 0 << QList<QPoint>{} << 0;
            // A week column holds two blocks side by side; the day column all eight.
            QTest::newRow(qPrintable(view + "eight at one hour"))
                << week << "eight at one hour" << (week ? 1 : 8) << 0 << (week ? 7 : 0) << QList<QPoint>{} << 0;
            // Side by side in a day column, blocks keep room for about ten letters: ten
            // fit in its 697 pixels, so fifteen show nine and "+6" (a week column: one and "+14").
            QTest::newRow(qPrintable(view + "fifteen at one hour"))
                << week << "fifteen at one hour" << (week ? 1 : 9) << 0 << (week ? 14 : 6) << QList<QPoint>{} << 0;
            // One chain of two start times: "+N" holds the tasks of both.
            QTest::newRow(qPrintable(view + "ten at one hour, ten half an hour later"))
                << week << "ten at one hour, ten half an hour later" << (week ? 1 : 9) << 0 << (week ? 19 : 11)
                << QList<QPoint>{} << 0;
            // The week's and the day's bands show three lanes, the last one counting what
            // it cannot show on each day ("+N": the week opens the day, the day lists them).
            QTest::newRow(qPrintable(view + "five whole days"))
                << week << "five whole days" << 0 << 0 << 0
                << (week ? QList<QPoint>{{2, 2}, {2, 2}, {2, 2}, {3, 3}} : QList<QPoint>{{0, 0}, {0, 0}, {0, 0}})
                << 3;
            QTest::newRow(qPrintable(view + "long title in 15 minutes"))
                << week << "long title in 15 minutes" << 1 << 0 << 0 << QList<QPoint>{} << 0;
        }
    }

    void shouldShowEveryKindOfTaskInTheWeekAndDayViews()
    {
        QFETCH(bool, week);
        QFETCH(QString, tasks);
        QFETCH(int, blocksOn16);
        QFETCH(int, blocksOn17);
        QFETCH(int, more);
        QFETCH(QList<QPoint>, bars);
        QFETCH(int, bandMore);
        // Day 2 is Wednesday only in a week that starts on Monday, and the expected bars and the
        // column picked below count on that.
        setWeeksFromMonday(true);
        TaskList list;
        addCase(list, tasks);
        // Owns the view; the columns and the band are only borrowed from it. It is declared after
        // the tasks, so it is destroyed before them and its blocks never outlive what they point
        // to.
        std::unique_ptr<CalendarItemInterface> view;
        QList<DayWidget*> columns;
        AllDayBand* band = nullptr;
        if (week) {
            auto* weekView = new CalendarWeekView(nullptr, WeekMode);
            view.reset(weekView);
            columns = weekView->dayWidgets();
            band = weekView->band();
        } else {
            auto* dayView = new CalendarDayView(nullptr, 0);
            view.reset(dayView);
            columns = {dayView->dayWidget()};
            band = dayView->band();
        }
        view->resize(720, 400);
        view->setDateTime(at(June16, 9));
        view->show();
        // The tasks are handed over once the window is on screen, when the columns have the widths
        // that decide how many blocks fit side by side.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->setTodoList(list.list());
        DayWidget* wednesday = columns.at(week ? 2 : 0);
        QCOMPARE(wednesday->date(), June16);

        const int mode = int(wednesday->kind());
        int blocks = 0;
        int shownMore = 0;
        for (const TodoWidget* block : wednesday->blocks()) {
            QVERIFY(block->height() >= TodoWidget::minimumHeight(mode));
            QVERIFY2(block->width() >= TodoWidget::minimumWidth(mode), qPrintable(QString::number(block->width())));
            // A "+N" block stands for several tasks, so it is counted apart and skips the checks
            // of title and font, which need a task of its own.
            if (block->hiddenCount() > 0) {
                shownMore = block->hiddenCount();
                QCOMPARE(block->text(), QStringLiteral("+%1").arg(block->hiddenCount()));
                continue;
            }
            ++blocks;
            QVERIFY2(!block->text().isEmpty(), qPrintable(block->todo()->note));
            // A crowded or short block may shrink its font, but not below 9 points.
            QVERIFY(block->font().pointSize() >= 9);
            QVERIFY2(brokenAtBlanks(block, block->todo()->readableFormatString()),
                     qPrintable(block->text()));
        }
        QCOMPARE(blocks, blocksOn16);
        QCOMPARE(shownMore, more);
        QVERIFY(blocksApart(*wednesday));
        // Index 3 is Thursday the 17th.
        if (week)
            QCOMPARE(columns.at(3)->blocks().size(), blocksOn17);

        QList<QPoint> shownBars;
        for (const AllDayBand::Bar& bar : band->bars())
            shownBars.append(QPoint(bar.firstDay, bar.lastDay));
        // The "+N" bars are in this list as well, and the order of the bars counts.
        QCOMPARE(shownBars, bars);
        int shownBandMore = 0;
        for (const AllDayBand::Bar& bar : band->bars()) {
            // A bar's days count from the first day the band shows, so they are turned into a date
            // before the comparison. This picks Wednesday's count and leaves out one that lies on
            // another day.
            if (bar.hiddenCount > 0 && band->firstDay().addDays(bar.firstDay) == June16) {
                shownBandMore = bar.hiddenCount;
                // The counting bar carries the tasks it stands for and has none of its own.
                QCOMPARE(bar.hidden.size(), bar.hiddenCount);
                QVERIFY(!bar.todo);
            }
        }
        QCOMPARE(shownBandMore, bandMore);
        QVERIFY(band->lanes() <= AllDayBand::ShownLanes);
        // Without whole days the band is hidden altogether.
        QCOMPARE(band->isVisible(), !bars.isEmpty());
        if (!bars.isEmpty()) {
            QVERIFY(band->height() >= AllDayBand::laneHeight());
            // A point in the middle of the first bar must lead back to that bar, and the first bar
            // must belong to the first task of the list.
            QCOMPARE(band->barAt(band->barRect(band->bars().first()).center())->todo, list.list()->first());
        }
    }

    // A bar reads as a sentence: the task's words, then the days it spans as short dates
    // (with the year when it is not this year's), never the relative date text and the
    // blanks and stops that text leaves behind.
    void shouldWordTheBandsBarsAsASentence_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("words");
        const QDate june17 = June16.addDays(1);
        QTest::newRow("two whole days") << "Conference %-1%" << at(june17, 0) << at(june17.addDays(1), 23, 59)
                                        << "Conference, Jun 17 \u2013 Jun 18";
        // Times of day are left out, so 8:00 to 18:00 reads like two whole days.
        QTest::newRow("over two days with times") << "Conference %-1%" << at(june17, 8) << at(june17.addDays(1), 18)
                                                  << "Conference, Jun 17 \u2013 Jun 18";
        // Taking the date out of this format leaves a blank and a full stop behind, and neither
        // may show in the bar.
        QTest::newRow("a full stop after the date") << "Conference %-1% ." << at(june17, 0) << at(june17, 23, 59)
                                                    << "Conference, Jun 17";
        QTest::newRow("date first") << "%-1% Weekend at the lake" << at(QDate(2010, 6, 19), 0)
                                    << at(QDate(2010, 6, 20), 23, 59) << "Weekend at the lake, Jun 19 \u2013 Jun 20";
        // With no words before it the date stands without a comma.
        QTest::newRow("date alone") << "%-1%" << at(June16, 0) << at(June16, 23, 59) << "Jun 16";
        // The year is given for the end alone, since 2011 is not the clock's year and 2010 is.
        QTest::newRow("into next year") << "Holiday %-1%" << at(QDate(2010, 12, 30), 0)
                                        << at(QDate(2011, 1, 2), 23, 59) << "Holiday, Dec 30 \u2013 2011 Jan 2";
        // A start and end on 1 January 1990 read as no date at all, so only the words remain.
        QTest::newRow("without dates") << "Read a book %-1%" << at(QDate(1990, 1, 1), 0) << at(QDate(1990, 1, 1), 0)
                                       << "Read a book";
    }

    void shouldWordTheBandsBarsAsASentence()
    {
        QFETCH(QString, format);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, words);
        TaskList list;
        // The task has no name of its own; its words come from the format set here.
        list.add(QString(), start, end)->format_string = format;
        AllDayBand band(nullptr, 7, AllDayBand::ShownLanes);
        // Goes back to the Monday of the task's week. 17 June 2010 is a Thursday, day 4, so 1 - 4
        // = -3 days gives 14 June. The holiday over New Year then ends on the band's seventh day,
        // 2 January.
        band.setFirstDay(start.date().addDays(1 - start.date().dayOfWeek()));
        band.setSpans(TaskSpan::of(list.list()));
        QCOMPARE(band.bars().size(), 1);
        const AllDayBand::Bar bar = band.bars().first();
        QCOMPARE(bar.title, words);
        QCOMPARE(AllDayBand::shownText(bar, 1000), words);
        // A bar too narrow for its days shows its words alone, whole where they fit, rather
        // than the words, a comma and a cut: the narrowest bar that shows no "…" shows them.
        const QString kept = bar.words.isEmpty() ? bar.title : bar.words;
        // An empty text counts as cut too, or a bar too narrow for any letter would end the search
        // below at once.
        const auto cut = [&bar](int width) {
            const QString shown = AllDayBand::shownText(bar, width);
            return shown.isEmpty() || shown.endsWith(QChar(0x2026));
        };
        // Widens the bar pixel by pixel until its text is whole for the first time. The limit of
        // 1000 ends the search even if that never happens; the full title was found to fit that
        // width above.
        int width = 1;
        while (width < 1000 && cut(width))
            ++width;
        QCOMPARE(AllDayBand::shownText(bar, width), kept);
    }

    void shouldPlaceTasksOfOtherZonesAtTheirOwnWallTime()
    {
        TaskList tasks;
        tasks.add(QStringLiteral("Call with Tokyo"), at(June16, 10), at(June16, 11), false, false,
                  QStringLiteral("+09:00"));
        column->setTodoList(tasks.list());
        QCOMPARE(column->blocks().size(), 1);
        // 10:00 in the task's own zone is placed at 19 + 600 = 619, just like 10:00 of a task
        // without a zone.
        QCOMPARE(column->blocks().first()->y(), 619);
    }

    void shouldNeverLetBlocksIntersect()
    {
        // The fixed seed gives the same fifty days in every run, so a failing day can be found
        // again by its number.
        QRandomGenerator random(2010);
        for (int day = 0; day < 50; ++day) {
            TaskList tasks;
            // The upper bound is left out, so a day has one to eleven tasks. They start between
            // 0:00 and 22:55, in steps of five minutes.
            const int count = random.bounded(1, 12);
            QList<QDateTime> starts;
            for (int k = 0; k < count; ++k)
                starts.append(at(June16, random.bounded(0, 23), 5 * random.bounded(0, 12)));
            std::sort(starts.begin(), starts.end());
            for (const QDateTime& start : qAsConst(starts)) {
                // Lasts 0 to 299 minutes but is cut at 23:59, so no task reaches into the next day
                // and tasks without length occur as well.
                const QDateTime end = qMin(start.addSecs(60 * random.bounded(0, 300)), at(June16, 23, 59));
                tasks.add(QStringLiteral("Task"), start, end);
            }
            column->setTodoList(tasks.list());
            // Folding several tasks into a "+N" block would give fewer blocks than tasks.
            QCOMPARE(column->blocks().size(), count);
            QVERIFY2(blocksApart(*column), qPrintable(QStringLiteral("day %1").arg(day)));
            // A list not in order of starts is placed as soundly.
            QList<Tavix::Todo*> reversed = *tasks.list();
            std::reverse(reversed.begin(), reversed.end());
            column->setTodoList(&reversed);
            QCOMPARE(column->blocks().size(), count);
            QVERIFY2(blocksApart(*column), qPrintable(QStringLiteral("day %1 reversed").arg(day)));
        }
    }

    // The block of one task from 10:00 to 12:00 in a week column, drawn alone on white.
    static QImage weekBlock(const QString& title, bool done, bool alarm, QRect* iconRect = nullptr)
    {
        // Declared before the column, so the tasks are still there while the column and its blocks
        // are destroyed.
        TaskList tasks;
        tasks.add(title, at(June16, 10), at(June16, 12), done, alarm);
        DayWidget week(nullptr, {June16}, DayWidget::WeekColumn, 24, 0, June16);
        week.resize(100, 1467);
        week.setTodoList(tasks.list());
        // value(0) gives null for an empty list, where first() would not be allowed. The caller
        // then gets a null image and has to check for it.
        TodoWidget* block = week.blocks().value(0);
        if (!block)
            return QImage();
        if (iconRect)
            *iconRect = block->iconRect();
        QImage image(block->size(), QImage::Format_ARGB32);
        // A new QImage holds arbitrary pixels. The white ground makes any pixel the block leaves
        // open the same in every picture, so that pictures can be compared.
        image.fill(Qt::white);
        block->render(&image);
        return image;
    }

    void shouldDrawOnlyTheCheckMarkOfADoneAlarmedTaskInAWeekColumn()
    {
        QRect iconRect;
        const QImage image = weekBlock(QStringLiteral("Pay the rent"), true, true, &iconRect);
        QVERIFY(!image.isNull());
        const int w = image.width();
        // The icon is 14 pixels wide and starts 22 before the right edge, which leaves 8 free
        // beside it. There is room for one icon only, though the task is both done and alarmed.
        QCOMPARE(iconRect, QRect(w - 22, 5, 14, 15));
        // The check mark is green; the bell would be the theme's accent.
        bool green = false;
        // Goes over just the pixels of the icon's rectangle, x from w - 22 to w - 9 and y from 5
        // to 19.
        for (int x = w - 22; x < w - 8; ++x) {
            for (int y = 5; y < 20; ++y) {
                const QColor c = image.pixelColor(x, y);
                // Green has to lead red by more than 40 and blue by more than 20. White and grey
                // have equal parts and so never pass.
                green = green || (c.green() > c.red() + 40 && c.green() > c.blue() + 20);
            }
        }
        QVERIFY(green);
    }

    void shouldDrawEachBlockWithItsOwnIconWhenTitleAndSizeAreAlike()
    {
        // Blocks are drawn once and kept by their look: a block of the same title and size
        // but another icon must not show the one drawn first.
        const QString title = QStringLiteral("Water the plants");
        const QImage done = weekBlock(title, true, false);
        const QImage alarmed = weekBlock(title, false, true);
        const QImage plain = weekBlock(title, false, false);
        QVERIFY(!done.isNull());
        // Pictures of different sizes are unequal whatever they show, so the sizes must agree
        // before the next line says anything about the icons.
        QCOMPARE(done.size(), alarmed.size());
        QVERIFY(done != alarmed);
        QVERIFY(alarmed != plain);
        QVERIFY(done != plain);
        // Drawn once more after the other two, the done block must look as it did the first time.
        QCOMPARE(weekBlock(title, true, false), done);
    }

    void shouldFitALongTitleIntoItsBlock_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::newRow("short block") << 45;
        QTest::newRow("tall block") << 180;
    }

    void shouldFitALongTitleIntoItsBlock()
    {
        QFETCH(int, minutes);
        TaskList tasks;
        const QString name = QStringLiteral("Prepare the slides for the quarterly review with the whole sales team "
                                            "and send them to everybody who asked for a copy before Friday");
        // The title has more than 100 characters and is far too long for a column 100 pixels wide,
        // even in the block of three hours. Both rows therefore expect a cut.
        tasks.add(name, at(June16, 10), at(June16, 10).addSecs(60 * minutes));
        DayWidget week(nullptr, {June16}, DayWidget::WeekColumn, 24, 0, June16);
        week.resize(100, 1467);
        week.setTodoList(tasks.list());
        TodoWidget* block = week.blocks().value(0);
        QVERIFY(block);
        QVERIFY(block->text().size() <= 100);
        const QFont font = block->font();
        QVERIFY(font.pointSize() >= 9);
        // Lays the text out anew with Qt's own word wrap, as a check that does not rely on the
        // line breaks the block has chosen.
        const QRect needed = QFontMetrics(font).boundingRect(block->textRect(), Qt::AlignLeft | Qt::TextWordWrap,
                                                             block->text());
        // One line more than the text area holds is tolerated.
        QVERIFY2(needed.height() <= block->textRect().height() + QFontMetrics(font).height(),
                 qPrintable(block->text()));
        QVERIFY(block->text().endsWith(QChar(0x2026)));
        QVERIFY2(brokenAtBlanks(block, name), qPrintable(block->text()));
    }
};

// The test class is declared in a .cpp file, so the code moc makes for its Q_OBJECT has to be
// included here, after the class.
QTEST_MAIN(TodoPlacementTest)
#include "todoplacementtest.moc"
