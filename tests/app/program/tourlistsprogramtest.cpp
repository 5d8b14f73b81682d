// The pickers of the installed programs' task list, opened by taps from the list's window
// menu on a private X server of 800 × 480 with no window manager, each left with its list
// by the window frame's back arrow and by Escape, ending on the home. Every step is saved
// as screenshots/running/NN-<screen>.png and its words checked for contrast.
#include "TourRun.h"

#include <QTest>

namespace {

const QPoint ThingsTile(445, 134);
// The first row of a picker under its screen.
const QRect FirstPickerRow(20, 270, 500, 50);
// The list's menu holds more entries than fit the screen at full height.
const int ListMenuEntries = 8;

QList<TourRun::Screen> screens()
{
    const TourRun::Tap things = TourRun::tap(ThingsTile, QStringLiteral("Tasks .*"));
    return {
        {"page-size", {things, TourRun::menu(3, QStringLiteral("Select batch size"), ListMenuEntries)}, {FirstPickerRow}},
        {"display", {things, TourRun::menu(4, QStringLiteral("Select display type"), ListMenuEntries)}, {FirstPickerRow}},
        {"sort", {things, TourRun::menu(5, QStringLiteral("Select sort type"), ListMenuEntries)}, {FirstPickerRow}},
        {"cleanup", {things, TourRun::menu(6, QStringLiteral("Select cleanup type"), ListMenuEntries)}, {FirstPickerRow}},
    };
}

} // namespace

class TourListsProgramTest : public QObject
{
    Q_OBJECT

    TourRun run{400};

private slots:
    void initTestCase() { QVERIFY2(run.start(), qPrintable(run.errorText())); }

    void shouldOpenEveryPickerOfTheListAndLeaveIt_data() { TourRun::addRows(screens()); }

    void shouldOpenEveryPickerOfTheListAndLeaveIt()
    {
        QFETCH(int, screen);
        QFETCH(int, way);
        const QString problem = run.visit(screens().at(screen), TourRun::Way(way));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(TourListsProgramTest)
#include "tourlistsprogramtest.moc"
