// The installed programs under a small desktop window manager (openbox) on a private X
// server of 800 × 480: the frame still shows over undecorated windows placed at 0,0 of
// the screen, and its back arrow and Escape still lead back to the home.
#include "TourRun.h"

#include <QTest>

namespace {

using Way = TourRun::Way;

} // namespace

class TourWmProgramTest : public QObject
{
    Q_OBJECT

    TourRun run{300};

private slots:
    void initTestCase()
    {
        const QStringList manager = TourRun::openbox();
        if (manager.isEmpty())
            QSKIP("openbox is not installed (scripts/install-deps test-packages.txt installs it): the tour under a window manager is skipped");
        QVERIFY2(run.start(manager), qPrintable(run.errorText()));
        QVERIFY2(run.windowManagerRuns(), "openbox does not manage the screen");
        const QString problem = run.save(QStringLiteral("wm-home"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void shouldShowTheFrameOverUndecoratedWindowsAtTheTopLeft()
    {
        const QString bar = run.desktop().frame();
        QCOMPARE(run.placed(bar), QRect(0, 0, 800, 56));
        QCOMPARE(run.placed(run.home()), QRect(0, 56, 800, 424));
        QVERIFY2(!run.isDecorated(run.home()), qPrintable(run.frameExtents(run.home())));
    }

    // The window manager's close on the frame's bar: the bar stays, and a screen under it
    // closes as by its back arrow; over the home nothing closes.
    void shouldKeepTheFrameWhenTheWindowManagerClosesIt()
    {
        const QString problem = run.closeFrameByWindowManager(QStringLiteral("wm-close"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void shouldLeaveAScreenByTheArrowAndByEscape_data()
    {
        TourRun::addWays();
    }

    void shouldLeaveAScreenByTheArrowAndByEscape()
    {
        QFETCH(int, way);
        const TourRun::Screen settings{QStringLiteral("wm-alarm-settings"),
                                       {TourRun::menu(0, QStringLiteral("Tavix Settings")),
                                        TourRun::tap(QPoint(220, 180), QStringLiteral("Alarm Settings"))},
                                       {}};
        QStringList opened;
        QString problem = run.walk(settings.road, settings.name, &opened);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        for (const QString& window : opened) {
            QCOMPARE(run.placed(window), QRect(0, 56, 800, 424));
            QVERIFY2(!run.isDecorated(window), qPrintable(run.frameExtents(window)));
        }
        problem = run.save(settings.name + (Way(way) == Way::Arrow ? "-arrow" : "-escape"));
        problem += run.leave(opened, Way(way), settings.name);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(TourWmProgramTest)
#include "tourwmprogramtest.moc"
