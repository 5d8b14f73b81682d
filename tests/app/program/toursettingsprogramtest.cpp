// The settings, their pages and pickers and the About page of the installed programs,
// opened by taps from the home's window menu on a private X server of 800 × 480 with no
// window manager, each left by the window frame's back arrow and by Escape, ending on the
// home. Every step is saved as screenshots/running/NN-<screen>.png and its words checked
// for contrast.
#include "TourRun.h"

#include <QtTest>

namespace {

using Way = TourRun::Way;

// The settings hub's four pages, and what the pages open, on the screen.
const QPoint AlarmsPage(220, 180);
const QPoint ThemesPage(578, 180);
const QPoint RegionalPage(220, 380);
const QPoint ActionsPage(578, 380);
const QPoint AddInterval(698, 220);
const QPoint LanguagePicker(597, 93);
const QPoint ZonePicker(500, 206);

QList<TourRun::Screen> screens()
{
    const TourRun::Tap settings = TourRun::menu(0, QStringLiteral("Tavix Settings"));
    const TourRun::Tap alarms = TourRun::tap(AlarmsPage, QStringLiteral("Alarm Settings"));
    const TourRun::Tap regional = TourRun::tap(RegionalPage, QStringLiteral("Regional Settings"));
    return {
        {"settings", {settings}, {QRect(170, 215, 100, 35), QRect(525, 215, 110, 35)}},
        {"alarm-settings", {settings, alarms}, {QRect(8, 205, 125, 35), QRect(10, 405, 300, 35)}},
        {"interval-dialog",
         {settings, alarms, TourRun::tap(AddInterval, QStringLiteral("Add alarm interval"))},
         {QRect(90, 325, 410, 90)}},
        {"themes", {settings, TourRun::tap(ThemesPage, QStringLiteral("Themes"))}, {QRect(270, 130, 120, 45)}},
        {"regional", {settings, regional}, {QRect(5, 75, 160, 35)}},
        {"language-picker", {settings, regional, TourRun::tap(LanguagePicker, QStringLiteral("Select item"))}, {}},
        {"zone-picker", {settings, regional, TourRun::tap(ZonePicker, QStringLiteral("Select item"))}, {}},
        {"action-settings", {settings, TourRun::tap(ActionsPage, QStringLiteral("Action Settings"))},
         {QRect(5, 73, 350, 35)}},
        {"about", {TourRun::menu(1, QStringLiteral("About Tavix..."))}, {}},
    };
}

} // namespace

class TourSettingsProgramTest : public QObject
{
    Q_OBJECT

    TourRun run{100};

private slots:
    void initTestCase() { QVERIFY2(run.start(), qPrintable(run.errorText())); }

    void shouldOpenEverySettingsScreenAndLeaveIt_data()
    {
        TourRun::addRows(screens());
    }

    void shouldOpenEverySettingsScreenAndLeaveIt()
    {
        QFETCH(int, screen);
        QFETCH(int, way);
        const QString problem = run.visit(screens().at(screen), Way(way));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(TourSettingsProgramTest)
#include "toursettingsprogramtest.moc"
