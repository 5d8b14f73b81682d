// The look of the installed programs as a finger meets it, on a private X server of
// 800 × 480 with no window manager: the sketch pad's colour chooser fills the room under
// the frame, starts at the pen's colour and closes on one tap, and the pen then draws in
// the colour tapped; a theme chosen in the settings reaches the calendar opened before
// it. Every step is saved as screenshots/running/NN-<screen>.png and its words checked
// for contrast.
#include "TourRun.h"

#include <QTest>

namespace {

using Way = TourRun::Way;

const QRect Room(0, 56, 800, 424);
// The home's tiles and the new-task chooser's sketch button, on the screen.
const QPoint NewTaskTile(150, 106);
const QPoint CalendarTile(100, 391);
const QPoint ChooserSketch(653, 269);
// The colour chooser's discs: eight to a row of 96-pixel cells, below a margin of 8 and
// beside one of 16; the eighth is red. Its caption "Current:" at the bottom left.
const QPoint RedDisc(16 + 7 * 96 + 48, 56 + 8 + 48);
const QColor Red(255, 0, 0);
const QRect CurrentCaption(16, 56 + 8 + 3 * 96 + 8, 110, 80);
// The settings hub's "Themes" page and the first picture of its list.
const QPoint ThemesPage(578, 180);
const QPoint FirstTheme(400, 110);

} // namespace

class TourThemeProgramTest : public QObject
{
    Q_OBJECT

    TourRun run{500};

    void check(const QString& problem) { QVERIFY2(problem.isEmpty(), qPrintable(problem)); }

private slots:
    void initTestCase() { QVERIFY2(run.start(), qPrintable(run.errorText())); }

    void shouldChooseThePenColourByOneTap()
    {
        const XDriver& x = run.x();
        QStringList opened;
        check(run.walk({TourRun::tap(NewTaskTile), TourRun::tap(ChooserSketch, QStringLiteral("Sketch")),
                        TourRun::menu(1, QStringLiteral("Select Color"))},
                       QStringLiteral("color-chooser"), &opened));
        const QString sketch = opened.at(0);
        const QString chooser = opened.at(1);
        QCOMPARE(run.placed(chooser), Room);
        check(run.save(QStringLiteral("color-chooser"), {CurrentCaption}));

        x.clickScreen(RedDisc);
        QVERIFY2(QTest::qWaitFor([&] { return !x.shownWindows().contains(chooser); }, 10000),
                 "the chooser stays after a tap on a colour");
        QVERIFY(QTest::qWaitFor([&] { return x.isMapped(sketch); }, 10000));
        // A stroke across the middle of the canvas, in the colour tapped.
        x.xdotool({"mousemove", "--sync", "250", "270", "mousedown", "1", "mousemove", "--sync", "400", "272",
                   "mousemove", "--sync", "550", "274", "mouseup", "1"});
        QTest::qWait(500);
        QVERIFY(x.waitForPixel(sketch, QPoint(400, 272 - 56), [](const QColor& ink) { return ink == Red; }, 10000));
        check(run.save(QStringLiteral("color-chooser-red-stroke")));
        // Cleared through the window menu's first entry, the sketch is left without a task.
        const QString menu = run.openMenu();
        QVERIFY(!menu.isEmpty());
        QTest::qWait(300);
        x.click(menu, QPoint(100, 28));
        QTest::qWait(500);
        check(run.leave({sketch}, Way::Arrow, QStringLiteral("color-chooser")));
    }

    void shouldRepaintTheCalendarOpenedBeforeAThemeIsChosen()
    {
        const XDriver& x = run.x();
        const QString month = run.tapForWindow(CalendarTile);
        QVERIFY2(!month.isEmpty(), qPrintable(run.log()));
        QCOMPARE(x.xdotool({"getwindowname", month}), QStringLiteral("2026 May"));
        const QImage before = run.stillWindow(month);
        check(run.save(QStringLiteral("theme-calendar-before")));
        check(run.leave({month}, Way::Arrow, QStringLiteral("theme-calendar")));

        QStringList opened;
        check(run.walk({TourRun::menu(0, QStringLiteral("Tavix Settings")),
                        TourRun::tap(ThemesPage, QStringLiteral("Themes")), TourRun::tap(FirstTheme)},
                       QStringLiteral("theme-chosen"), &opened));
        check(run.save(QStringLiteral("theme-chosen")));
        check(run.leave(opened, Way::Arrow, QStringLiteral("theme-chosen")));
        check(run.save(QStringLiteral("theme-home")));

        QCOMPARE(run.tapForWindow(CalendarTile), month);
        QVERIFY2(QTest::qWaitFor([&] { return x.grab(month) != before; }, TourRun::Timeout),
                 "the calendar shows the theme it was opened with");
        run.stillWindow(month);
        check(run.save(QStringLiteral("theme-calendar-after")));
        check(run.leave({month}, Way::Arrow, QStringLiteral("theme-calendar")));
    }
};

QTEST_GUILESS_MAIN(TourThemeProgramTest)
#include "tourthemeprogramtest.moc"
