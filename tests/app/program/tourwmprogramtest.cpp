// The installed programs under a small desktop window manager (openbox) on a private X
// server of 800 × 480: the frame still shows over undecorated windows placed at 0,0 of
// the screen, and its back arrow and Escape still lead back to the home.
#include "TourRun.h"

#include <QStandardPaths>
#include <QtTest>

namespace {

using Way = TourRun::Way;

const char* const WindowManager = "openbox";

} // namespace

class TourWmProgramTest : public QObject
{
    Q_OBJECT

    TourRun run{300};

    // Where a window stands on the screen, its decoration left out.
    QRect placed(const QString& window) const
    {
        const QString info = run.x().run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        auto value = [&info](const char* key) {
            const QRegularExpressionMatch match = QRegularExpression(QLatin1String(key) + QStringLiteral(":\\s+(-?[0-9]+)")).match(info);
            return match.hasMatch() ? match.captured(1).toInt() : -1;
        };
        return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
    }

    // The decoration the window manager put round a window: left, right, top, bottom.
    QString frameExtents(const QString& window) const
    {
        return run.x().run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")}).trimmed();
    }

private slots:
    void initTestCase()
    {
        const QString manager = QStandardPaths::findExecutable(QLatin1String(WindowManager));
        if (manager.isEmpty())
            QSKIP("openbox is not installed (scripts/install-deps test-packages.txt installs it): the tour under a window manager is skipped");
        QVERIFY2(run.start({manager, QStringLiteral("--sm-disable")}), qPrintable(run.errorText()));
        QVERIFY2(!run.x().xdotool({"search", "--classname", "openbox"}).isEmpty()
                     || !run.x().run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("no such atom"),
                 "openbox does not manage the screen");
        const QString problem = run.save(QStringLiteral("wm-home"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void shouldShowTheFrameOverUndecoratedWindowsAtTheTopLeft()
    {
        const QString bar = run.desktop().frame();
        QCOMPARE(placed(bar), QRect(0, 0, 800, 56));
        QCOMPARE(placed(run.home()), QRect(0, 56, 800, 424));
        const QString extents = frameExtents(run.home());
        QVERIFY2(!extents.contains(QRegularExpression(QStringLiteral("[1-9]"))), qPrintable(extents));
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
            QCOMPARE(placed(window), QRect(0, 56, 800, 424));
            QVERIFY2(!frameExtents(window).contains(QRegularExpression(QStringLiteral("[1-9]"))), qPrintable(frameExtents(window)));
        }
        problem = run.save(settings.name + (Way(way) == Way::Arrow ? "-arrow" : "-escape"));
        problem += run.leave(opened, Way(way), settings.name);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(TourWmProgramTest)
#include "tourwmprogramtest.moc"
