// The settings, their pages and pickers and the About page of the installed programs,
// opened by taps from the home's window menu on a private X server of 800 × 480 with no
// window manager, each left by the window frame's back arrow and by Escape, ending on the
// home. Every step is saved as screenshots/running/NN-<screen>.png and its words checked
// for contrast.
#include "TourRun.h"

#include <QTest>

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
// The first action of Action Settings, and the Action Editor's "+".
const QPoint FirstAction(180, 90);
const QPoint AddField(305, 394);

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

    void check(const QString& problem) { QVERIFY2(problem.isEmpty(), qPrintable(problem)); }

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

    // The Action Editor's "+" asks for the new field's name in the program's own box,
    // inside the phone's screen and undecorated; Cancel leaves the editor as it was.
    void shouldAskForANewFieldInTheProgramsOwnBox()
    {
        const QString screen = QStringLiteral("append-field");
        QStringList opened;
        check(run.walk({TourRun::menu(0, QStringLiteral("Tavix Settings")),
                        TourRun::tap(ActionsPage, QStringLiteral("Action Settings")),
                        TourRun::tap(FirstAction, QStringLiteral("Action Editor"))},
                       screen, &opened));
        check(run.save(QStringLiteral("action-editor")));
        run.x().clickScreen(AddField);
        check(run.answerBox(QStringLiteral("Append field"), TourRun::Answer::Cancel, screen));
        QVERIFY(run.x().isMapped(opened.last()));
        check(run.leave(opened, Way::Arrow, screen));
    }
};

QTEST_GUILESS_MAIN(TourSettingsProgramTest)
#include "toursettingsprogramtest.moc"
