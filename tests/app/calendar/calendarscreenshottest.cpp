// Saves the calendar's month, week and day views as a user sees them: the header above,
// the scale at the left, a realistic week of tasks, today fixed.
#include "CalendarDayView.h"
#include "CalendarFixture.h"
#include "CalendarHeader.h"
#include "CalendarLeftSide.h"
#include "CalendarMonthView.h"
#include "AllDayBand.h"
#include "CalendarWeekView.h"
#include "Contrast.h"
#include "DayWidget.h"
#include "TodoWidget.h"
#include "ScreenCheck.h"
#include "Screenshots.h"
#include "Startup.h"

#include <QPainter>

using namespace CalendarFixture;

namespace {

// Puts each calendar view into a small frame with header and scale, saves its picture and then
// measures whether the words in it stand out. One list of tasks, filled once under a fixed clock,
// serves all three slots. Each slot hands a new view to save(), which sets its date and days,
// frames it, gives it the tasks and waits for the window before the picture is taken. Week and day
// go on to a contrast check of the blocks and bars that show whole; the month ends with its
// picture.
const QDate Today(2026, 5, 13);

// The calendar's frame as the calendar window lays it out: header, left side, content.
class CalendarFrame : public QWidget
{
public:
    // Takes the view over: setParent() makes it a child, so it is deleted with the frame. The
    // header's mode is set before anything is placed because its size depends on it: a week header
    // of 725 x 50 leaves the view 725 x 430, a day header of 700 x 70 leaves it 700 x 410.
    CalendarFrame(CalendarMode mode, CalendarItemInterface* view)
        : header(new CalendarHeader(this))
        , side(new CalendarLeftSide(this))
    {
        setObjectName(QStringLiteral("CalendarFrame"));
        setFixedSize(800, 480);
        header->setMode(mode);
        header->setDateTime(at(Today, 9));
        side->setMode(mode);
        side->setDateTime(at(Today, 9));
        const int top = header->height();
        header->move(75, 0);
        side->setGeometry(0, top, 75, height() - top);
        view->setParent(this);
        view->setGeometry(75, top, header->width(), height() - top);
        // The scale follows the view, as the pager relays it.
        if (auto* week = qobject_cast<CalendarWeekView*>(view)) {
            // The signal tells of later moves only, so the scale is first brought to where the
            // content stands now. Without this the hours would not match the blocks until the
            // first drag.
            side->moveDay(week->containerY());
            connect(week, &CalendarWeekView::positionChanged, side, &CalendarLeftSide::moveDay);
        }
        if (auto* day = qobject_cast<CalendarDayView*>(view)) {
            side->moveDay(day->containerY());
            connect(day, &CalendarDayView::positionChanged, side, &CalendarLeftSide::moveDay);
        }
    }

    CalendarHeader* header;
    CalendarLeftSide* side;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(rect(), Config::instance()->backgroundPixmap());
    }
};

// Days count from 1, so the loop includes daysInMonth() itself: 13 May 2026 gives 1 to 31 May.
QList<QDate> monthDays(const QDate& day)
{
    QList<QDate> days;
    for (int k = 1; k <= day.daysInMonth(); ++k)
        days.append(QDate(day.year(), day.month(), k));
    return days;
}

} // namespace

class CalendarScreenshotTest : public QObject
{
    Q_OBJECT

    TaskList tasks;

    // Every block and bar in sight whose words stand out from their box by less than
    // 4.5:1, measured on the picture the test saves: "<title>: <ratio>".
    static QStringList faintWords(const QWidget* frame, const QImage& picture, const QList<DayWidget*>& days,
                                  const AllDayBand* band)
    {
        QStringList faint;
        const auto check = [&](const QWidget* owner, const QRect& rect, const QString& text) {
            // Only what shows whole: the rest lies under the header or out of sight.
            if (text.isEmpty() || rect.isEmpty() || (owner->visibleRegion() & rect) != QRegion(rect))
                return;
            // The picture is of the whole frame, so the rectangle is moved from the owner's
            // coordinates to the frame's. mapTo() needs the frame to be an ancestor of the owner.
            const QRect shown(owner->mapTo(frame, rect.topLeft()), rect.size());
            const double ratio = Contrast::ofInk(picture, shown);
            if (ratio < 4.5)
                faint << QStringLiteral("%1: %2").arg(text).arg(ratio, 0, 'f', 2);
        };
        for (const DayWidget* day : days) {
            for (const TodoWidget* block : day->blocks()) {
                // A block with a hidden count is measured over its whole face less an edge of one
                // pixel: 40 x 20 becomes 38 x 18 from (1, 1). Other blocks give the rectangle of
                // their text. Both start in the block's coordinates, and translated() then adds
                // the block's place in the day.
                const QRect words = block->hiddenCount() > 0 ? QRect(QPoint(), block->size()).adjusted(1, 1, -1, -1)
                                                             : block->textRect();
                check(day, words.translated(block->geometry().topLeft()), block->text());
            }
        }
        if (band) {
            for (const AllDayBand::Bar& bar : band->bars())
                check(band, band->barRect(bar).adjusted(1, 1, -1, -1), bar.title);
        }
        return faint;
    }

    // The caller gives the view up: the frame on the stack deletes it on return, also when a
    // QVERIFY leaves early.
    void save(CalendarMode mode, CalendarItemInterface* view, const QString& name)
    {
        view->setDateTime(at(Today, 9));
        view->setDays(mode == MonthMode ? monthDays(Today) : QList<QDate>{Today});
        CalendarFrame frame(mode, view);
        view->setTodoList(tasks.list());
        frame.show();
        // A widget that is not shown has an empty visibleRegion(), so the counts and checks below
        // depend on this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCoreApplication::processEvents();
        QVERIFY(Screenshots::save(&frame, name, QStringLiteral("CalendarFrame")));
        VERIFY_SCREEN(&frame);
        QList<DayWidget*> days;
        const AllDayBand* band = nullptr;
        if (auto* week = qobject_cast<CalendarWeekView*>(view)) {
            days = week->dayWidgets();
            band = week->band();
        } else if (auto* day = qobject_cast<CalendarDayView*>(view)) {
            days = {day->dayWidget()};
            band = day->band();
        }
        // A month view matches neither cast and leaves the list empty, so its test ends here.
        if (days.isEmpty())
            return;
        int blocksInSight = 0;
        for (const DayWidget* day : qAsConst(days)) {
            for (const TodoWidget* block : day->blocks())
                blocksInSight += (day->visibleRegion() & block->geometry()).isEmpty() ? 0 : 1;
        }
        // faintWords() skips what is out of sight, so a view without blocks would pass it
        // unmeasured. A block counts here even when it shows only in part.
        QVERIFY(blocksInSight >= 3);
        const QStringList faint = faintWords(&frame, frame.grab().toImage(), days, band);
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1Char('\n'))));
    }

private slots:
    void initTestCase()
    {
        Startup::prepareApplication();
        Tavix::Clock::setFixed(at(Today, 9, 30));
        // dayOfWeek() is 1 for Monday and 7 for Sunday: Wednesday gives 1 - 3 = -2, so monday is
        // 11 May and the shown week ends on 17 May.
        const QDate monday = Today.addDays(1 - Today.dayOfWeek());
        tasks.add(QStringLiteral("Team stand-up"), at(Today, 9), at(Today, 9, 15), true);
        tasks.add(QStringLiteral("Review the budget with Jonas"), at(Today, 9, 30), at(Today, 11), false, true);
        // Lies within the review from 9:30 to 11:00, so the two overlap in time.
        tasks.add(QStringLiteral("Call the plumber"), at(Today, 10), at(Today, 10, 30));
        tasks.add(QStringLiteral("Lunch with Mia at the Italian place near the station"), at(Today, 12, 30),
                  at(Today, 13, 30), false, true);
        tasks.add(QStringLiteral("Prepare the slides for the quarterly review with the whole sales team and send "
                                 "them to everybody"),
                  at(Today, 14), at(Today, 17));
        tasks.add(QStringLiteral("Dentist"), at(monday, 8), at(monday, 9), true, true);
        tasks.add(QStringLiteral("Gym"), at(monday.addDays(1), 18), at(monday.addDays(1), 19, 30));
        tasks.add(QStringLiteral("Pick up the parcel"), at(monday.addDays(3), 11), at(monday.addDays(3), 11, 30));
        // Starts with the parcel but lasts 30 minutes longer, an overlap from the first minute on.
        tasks.add(QStringLiteral("Yoga"), at(monday.addDays(3), 11), at(monday.addDays(3), 12));
        tasks.add(QStringLiteral("Dinner with the neighbours"), at(monday.addDays(4), 19), at(monday.addDays(4), 22));
        // A crowded hour: the week column shows what fits and "+N".
        const QStringList candidates{"Ava", "Ben", "Chloe", "Dario", "Emil", "Farah", "Greta", "Hugo"};
        for (const QString& name : candidates)
            tasks.add(QStringLiteral("Interview %1").arg(name), at(monday.addDays(1), 10), at(monday.addDays(1), 11));
        tasks.add(QStringLiteral("Mother's birthday"), at(Today, 0), at(Today, 23, 59));
        tasks.add(QStringLiteral("Weekend at the lake"), at(monday.addDays(5), 0), at(monday.addDays(6), 23, 59));
        // This task and the two after it lie outside 11 to 17 May, so they matter to the month's
        // picture only.
        tasks.add(QStringLiteral("Pay the rent"), at(QDate(2026, 5, 1), 9), at(QDate(2026, 5, 1), 10), true);
        tasks.add(QStringLiteral("Car service"), at(QDate(2026, 5, 21), 8), at(QDate(2026, 5, 21), 12));
        tasks.add(QStringLiteral("Trip to Lisbon"), at(QDate(2026, 5, 26), 7), at(QDate(2026, 5, 29), 20));
    }

    void shouldSaveTheMonthView()
    {
        save(MonthMode, new CalendarMonthView(nullptr, at(Today, 9)), QStringLiteral("calendar-month-view.png"));
    }

    void shouldSaveTheWeekView()
    {
        save(WeekMode, new CalendarWeekView(nullptr, WeekMode), QStringLiteral("calendar-week-view.png"));
    }

    void shouldSaveTheDayView()
    {
        save(DayMode, new CalendarDayView(nullptr, 0), QStringLiteral("calendar-day-view.png"));
    }
};

// Widgets need a QApplication, which this main creates and the guiless one does not.
QTEST_MAIN(CalendarScreenshotTest)
#include "calendarscreenshottest.moc"
