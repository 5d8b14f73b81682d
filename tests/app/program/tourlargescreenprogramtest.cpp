// The installed programs on a desktop larger than the phone: a private X server of
// 1920 × 1080 under openbox. The frame and its windows keep the phone's 800 × 480 together
// at the screen's top left, undecorated, so the rest of the desktop stays free; the home,
// a list and the editor each stand 800 × 424 under the 800 × 56 bar.
#include "TourRun.h"

#include <QTest>

namespace {

using Way = TourRun::Way;

const QSize Desktop(1920, 1080);
const QRect Bar(0, 0, 800, 56);
const QRect Room(0, 56, 800, 424);
const QRect Phone(0, 0, 800, 480);
// The home's tiles and the new-task chooser's first button, on the screen.
const QPoint NewTaskTile(150, 106);
const QPoint AsapTile(150, 316);
const QPoint ChooserSimple(149, 269);

} // namespace

Q_DECLARE_METATYPE(TourRun::Road)

class TourLargeScreenProgramTest : public QObject
{
    Q_OBJECT

    TourRun run{700};

    void check(const QString& problem) { QVERIFY2(problem.isEmpty(), qPrintable(problem)); }

    // Every window of the programs shown lies within the phone's screen.
    QString outsideThePhone() const
    {
        QStringList outside;
        for (const QString& window : run.x().shownWindows()) {
            const QRect where = run.placed(window);
            if (!Phone.contains(where))
                outside << QStringLiteral("\"%1\" at %2,%3 %4×%5")
                               .arg(run.x().xdotool({"getwindowname", window}))
                               .arg(where.x())
                               .arg(where.y())
                               .arg(where.width())
                               .arg(where.height());
        }
        return outside.join(QStringLiteral(", "));
    }

private slots:
    void initTestCase()
    {
        const QStringList manager = TourRun::openbox();
        if (manager.isEmpty())
            QSKIP("openbox is not installed (scripts/install-deps test-packages.txt installs it): the tour on a large desktop is skipped");
        QVERIFY2(run.start(manager, Desktop), qPrintable(run.errorText()));
        QVERIFY2(run.windowManagerRuns(), "openbox does not manage the screen");
        check(run.save(QStringLiteral("large-home")));
    }

    void shouldKeepTheFrameAndTheHomeAtThePhonesSize()
    {
        QCOMPARE(run.placed(run.desktop().frame()), Bar);
        QCOMPARE(run.placed(run.home()), Room);
        QVERIFY2(!run.isDecorated(run.home()), qPrintable(run.frameExtents(run.home())));
        check(outsideThePhone());
    }

    // The window manager's close on the bar acts as Back, and over the home closes nothing.
    void shouldKeepTheFrameWhenTheWindowManagerClosesIt()
    {
        check(run.closeFrameByWindowManager(QStringLiteral("large-close")));
        check(outsideThePhone());
    }

    void shouldOpenEachWindowUnderTheBarAtThePhonesSize_data()
    {
        QTest::addColumn<TourRun::Road>("road");
        QTest::addRow("list") << TourRun::Road{TourRun::tap(AsapTile, QStringLiteral("Tasks .*"))};
        QTest::addRow("editor") << TourRun::Road{TourRun::tap(NewTaskTile),
                                                 TourRun::tap(ChooserSimple, QStringLiteral("Task Editor"))};
    }

    void shouldOpenEachWindowUnderTheBarAtThePhonesSize()
    {
        QFETCH(TourRun::Road, road);
        const QString screen = QStringLiteral("large-") + QLatin1String(QTest::currentDataTag());
        QStringList opened;
        check(run.walk(road, screen, &opened));
        QVERIFY(!opened.isEmpty());
        const QString window = opened.last();
        QCOMPARE(run.placed(window), Room);
        QVERIFY2(!run.isDecorated(window), qPrintable(run.frameExtents(window)));
        QCOMPARE(run.placed(run.desktop().frame()), Bar);
        check(outsideThePhone());
        check(run.save(screen));
        check(run.leave(opened, Way::Arrow, screen));
    }

    // The calendar's box before a delete stands over the calendar inside the phone's
    // screen, undecorated, though the desktop around it is large; No keeps the task.
    void shouldAskBeforeDeletingInsideThePhonesScreen()
    {
        const QString calendar = run.openToday();
        QVERIFY2(!calendar.isEmpty(), qPrintable(run.log()));
        check(run.openFirstBlockPopup(calendar));
        run.x().clickScreen(TourRun::PopupDelete);
        check(run.answerBox(QStringLiteral("Task delete confirmation"), TourRun::Answer::No,
                            QStringLiteral("large-delete-box")));
        QVERIFY(run.firstDayBlock(calendar).isValid());
        check(outsideThePhone());
        run.press(Way::Arrow);
        QVERIFY(!run.x().waitForWindow(QStringLiteral("Week 20"), TourRun::Timeout).isEmpty());
        run.press(Way::Arrow);
        QVERIFY(!run.x().waitForWindow(QStringLiteral("2026 May"), TourRun::Timeout).isEmpty());
        check(run.leave({calendar}, Way::Escape, QStringLiteral("large-delete-road")));
    }

    // A list's title menu, the longest window menu, ends on the phone's screen: its last
    // entry, "Help", is not cut by the screen's bottom.
    void shouldKeepAListsMenuOnThePhonesScreen()
    {
        const QString screen = QStringLiteral("large-list-menu");
        QStringList opened;
        check(run.walk({TourRun::tap(AsapTile, QStringLiteral("Tasks .*"))}, screen, &opened));
        const QString menu = run.openMenu();
        QVERIFY2(!menu.isEmpty(), "no menu opened from the title");
        const QRect where = run.placed(menu);
        QVERIFY2(Phone.contains(where), qPrintable(QStringLiteral("the menu stands at %1,%2 %3×%4")
                                                       .arg(where.x()).arg(where.y()).arg(where.width()).arg(where.height())));
        check(run.save(screen));
        run.press(Way::Escape);
        QVERIFY(QTest::qWaitFor([this, &menu] { return !run.x().isMapped(menu); }, TourRun::Timeout));
        check(run.leave(opened, Way::Arrow, screen));
    }
};

QTEST_GUILESS_MAIN(TourLargeScreenProgramTest)
#include "tourlargescreenprogramtest.moc"
