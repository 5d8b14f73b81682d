// The installed programs started by the launcher on a private X server of 800 × 480 with
// no window manager, toured by taps as a newcomer would: every list, picker and page the
// home opens is left again by the window frame's back arrow and by Escape, ending on the
// home each time; the calendar's pages and back. Every step is saved as
// screenshots/running/NN-<screen>.png and its words checked for contrast.
#include "TourRun.h"

#include <QTest>

namespace {

using Tap = TourRun::Tap;
using Way = TourRun::Way;

// The home's tiles and the chooser's buttons, on the screen.
const QPoint NewTaskTile(150, 106);
const QPoint TodayTile(445, 216);
const QPoint AsapTile(150, 316);
const QPoint ThingsTile(445, 134);
const QPoint CalendarTile(100, 391);
const QPoint ChooserText(401, 269);
const QRect HomeFirstCaption(70, 85, 160, 50);
const QPoint ChooserSketch(653, 269);
// The month's third week number (the week of "now") and the week's Wednesday column.
const QPoint ThirdWeekNumber(40, 310);
const QPoint WeekWednesday(300, 300);
// The day page's heading.
const QRect DayHeader(250, 80, 380, 40);

QList<TourRun::Screen> screens()
{
    const Tap things = TourRun::tap(ThingsTile, QStringLiteral("Tasks .*"));
    const Tap chooser = TourRun::tap(NewTaskTile);
    return {
        {"things", {things}, {}},
        {"today", {TourRun::tap(TodayTile, QStringLiteral("Today.*"))}, {}},
        {"asap", {TourRun::tap(AsapTile, QStringLiteral("Tasks .*"))}, {}},
        {"text-editor", {chooser, TourRun::tap(ChooserText, QStringLiteral("Text editor"))}, {}},
        {"sketch", {chooser, TourRun::tap(ChooserSketch, QStringLiteral("Sketch"))}, {}},
    };
}

} // namespace

class TourProgramTest : public QObject
{
    Q_OBJECT

    TourRun run{0};

    void check(const QString& problem) { QVERIFY2(problem.isEmpty(), qPrintable(problem)); }

private slots:
    void initTestCase()
    {
        QVERIFY2(run.start(), qPrintable(run.errorText()));
        QVERIFY(run.desktop().screenshot(QStringLiteral("Frame-home.png")));
        check(run.save(QStringLiteral("home"), {HomeFirstCaption}));
    }

    void shouldOpenEveryScreenOfTheHomeAndLeaveIt_data()
    {
        TourRun::addRows(screens());
    }

    void shouldOpenEveryScreenOfTheHomeAndLeaveIt()
    {
        QFETCH(int, screen);
        QFETCH(int, way);
        check(run.visit(screens().at(screen), Way(way)));
    }

    void shouldOpenTheListMenuFromTheTitle()
    {
        const QString list = run.tapForWindow(AsapTile);
        QVERIFY2(!list.isEmpty(), qPrintable(run.log()));
        QVERIFY(!run.openMenu().isEmpty());
        QTest::qWait(500);
        QVERIFY(run.desktop().screenshot(QStringLiteral("Frame-list-menu.png")));
        check(run.save(QStringLiteral("list-menu")));
        run.x().xdotool({"key", "Escape"});
        QTest::qWait(300);
        QVERIFY2(run.x().shownWindows().contains(list), "Escape closes the menu first");
        check(run.leave({list}, Way::Escape, QStringLiteral("list-menu")));
    }

    void shouldCloseTheChooserOverTheHome_data()
    {
        TourRun::addWays();
    }

    void shouldCloseTheChooserOverTheHome()
    {
        QFETCH(int, way);
        const XDriver& x = run.x();
        const QImage before = run.stillWindow(run.home());
        x.click(run.home(), NewTaskTile - QPoint(0, 56));
        // The way back is taken only once the chooser shows: on a busy machine it may come
        // late, and a Back pressed before it would go to the home.
        QVERIFY2(QTest::qWaitFor([&] { return x.grab(run.home()) != before; }, TourRun::Timeout),
                 "the chooser does not show over the home");
        run.stillWindow(run.home());
        check(run.save(QStringLiteral("new-task-chooser")));
        run.press(Way(way));
        QVERIFY2(QTest::qWaitFor([&] { return x.grab(run.home()) == before; }, TourRun::Timeout),
                 "the home does not show again as it was");
        check(run.save(QStringLiteral("new-task-chooser-back")));
    }

    void shouldPageTheCalendarAndComeBackToTheHome_data()
    {
        TourRun::addWays();
    }

    void shouldPageTheCalendarAndComeBackToTheHome()
    {
        // The month, its weeks and days are pages of one window, each with its title.
        QFETCH(int, way);
        const QString by = Way(way) == Way::Arrow ? QStringLiteral("arrow") : QStringLiteral("escape");
        const XDriver& x = run.x();
        const QString month = run.tapForWindow(CalendarTile);
        QVERIFY2(!month.isEmpty(), qPrintable(run.log()));
        QCOMPARE(x.xdotool({"getwindowname", month}), QStringLiteral("2026 May"));
        if (Way(way) == Way::Arrow)
            QVERIFY(run.desktop().screenshot(QStringLiteral("Frame-calendar-month.png")));
        check(run.save(QStringLiteral("calendar-month-") + by));
        QVERIFY2(!run.tapForTitle(ThirdWeekNumber, QStringLiteral("Week 20")).isEmpty(), qPrintable(run.log()));
        check(run.save(QStringLiteral("calendar-week-") + by));
        QVERIFY2(!run.tapForTitle(WeekWednesday, QStringLiteral("Wed, 2026 May 13")).isEmpty(),
                 qPrintable(x.xdotool({"getwindowname", month})));
        const QRect block = run.firstDayBlock(month);
        QVERIFY2(!block.isEmpty(), "no task block on the day page");
        check(run.save(QStringLiteral("calendar-day-") + by, {DayHeader, block}));
        run.press(Way(way));
        QVERIFY(!x.waitForWindow(QStringLiteral("Week 20"), TourRun::Timeout).isEmpty());
        run.press(Way(way));
        QVERIFY(!x.waitForWindow(QStringLiteral("2026 May"), TourRun::Timeout).isEmpty());
        check(run.leave({month}, Way(way), QStringLiteral("calendar-") + by));
        check(run.save(QStringLiteral("calendar-") + by + QStringLiteral("-home")));
    }
};

QTEST_GUILESS_MAIN(TourProgramTest)
#include "tourprogramtest.moc"
