// The installed program under a private X server, driven by clicks and keys of xdotool:
// from the home window into the settings, the background services switched off (which
// takes effect once the hub has saved it), and back home, with the settings file and the system notes checked afterwards; an installed
// background chosen; the about page opened and closed.
#include "FakeDBusService.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "TavixDesktop.h"

#include <QSettings>
#include <QTest>

namespace {

const int Timeout = TavixDesktop::Timeout;
// Longer than a running service takes to see a change of its settings file.
const int ServiceCheckMs = 5000;

} // namespace

class SettingsProgramTest : public QObject
{
    Q_OBJECT

    TavixDesktop desktop;
    ProgramUser user;

    QString xdotool(const QStringList& arguments) { return desktop.x().xdotool(arguments); }

    // The id of the shown window with this exact title, once it shows.
    QString windowNamed(const QString& title) { return desktop.x().waitForWindow(title, Timeout); }

    bool closeWindow(const QString& id) { return desktop.x().closeWindow(id); }

    QString configFile() const { return user.settingsFile(); }

    // Starts the installed program in the test's home and waits for its home screen.
    bool startProgram(ProgramRun& tavix) { return desktop.startTavix(tavix, desktop.environment(user)); }

    bool answerBox(const QString& title) { return desktop.x().answerBox(title, Timeout); }

    // Opens the home's File menu and takes the entry below the first n times.
    bool openMenuEntry(int downs) { return desktop.chooseMenuEntry(downs); }

    // The settings hub, opened from the home's menu: its window id, or empty.
    QString openSettings()
    {
        return openMenuEntry(1) ? windowNamed(QStringLiteral("Tavix Settings")) : QString();
    }

private slots:
    void initTestCase()
    {
        // The services are on until the user switches them off here.
        QSettings(user.settingsFile(), QSettings::IniFormat).setValue(QStringLiteral("EnableDaemon"), true);
        QVERIFY2(desktop.start(), qPrintable(desktop.errorText()));
    }

    void shouldSwitchTheServicesOffFromTheHomeScreen()
    {
        FakeDBusService notes(FakeDBusService::Bus::System, QStringLiteral("org.freedesktop.Notifications"),
                              QStringLiteral("/org/freedesktop/Notifications"));
        QVERIFY(notes.start());

        ProgramRun tavix;
        QVERIFY2(startProgram(tavix), qPrintable(tavix.log()));
        // Tavix keeps the service running.
        QVERIFY2(QTest::qWaitFor([&] { return user.servicePid() > 0; }, Timeout), qPrintable(tavix.log()));
        const qint64 service = user.servicePid();
        const QString hub = openSettings();
        QVERIFY(!hub.isEmpty());

        // The alarm screen once, and back to the hub with the window's close button.
        xdotool({"mousemove", "--window", hub, "200", "150", "click", "1"});
        const QString alarms = windowNamed(QStringLiteral("Alarm Settings"));
        QVERIFY(!alarms.isEmpty());
        QVERIFY(closeWindow(alarms));
        QTRY_VERIFY_WITH_TIMEOUT(xdotool({"search", "--onlyvisible", "--name", "^Alarm Settings$"}).isEmpty(), Timeout);
        QCOMPARE(notes.calls().size(), 0);

        // The window menu, opened from the frame's title over the hub: its first entry, and
        // Yes to the question.
        const QStringList shown = desktop.x().shownWindows();
        desktop.tapTitle();
        QVERIFY(desktop.x().waitForAnotherWindow(shown, Timeout));
        xdotool({"key", "Down", "Return"});
        QVERIFY(answerBox(QStringLiteral("Tavix background services")));
        // Nothing is stored or stopped from the box: with the hub still open, the file holds
        // the services on and the service runs on, a while after the answer.
        QCOMPARE(QSettings(configFile(), QSettings::IniFormat).value(QStringLiteral("EnableDaemon")).toString(),
                 QStringLiteral("true"));
        QTest::qWait(ServiceCheckMs);
        QCOMPARE(user.servicePid(), service);
        QVERIFY(ProgramUser::isAlive(service));

        // Back home.
        QVERIFY(closeWindow(hub));
        QVERIFY(notes.waitForCalls(1, Timeout));
        QTRY_VERIFY_WITH_TIMEOUT(xdotool({"search", "--onlyvisible", "--name", "^Tavix Settings$"}).isEmpty(), Timeout);
        QVERIFY(!notes.waitForCalls(2, 500));
        QCOMPARE(notes.calls().first().arguments, QStringList{"Settings saved."});

        // The note goes out just before the hub writes the settings: the file follows it.
        const auto storedValue = [this](const QString& key) {
            return QSettings(configFile(), QSettings::IniFormat).value(key).toString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(storedValue(QStringLiteral("EnableDaemon")), QStringLiteral("false"), Timeout);
        QCOMPARE(storedValue(QStringLiteral("AlarmSoundVolume")).toInt(), 3);
        QCOMPARE(tavix.process.state(), QProcess::Running);
        // The service reads the stored choice itself, and ends.
        QVERIFY2(QTest::qWaitFor([&] { return !ProgramUser::isAlive(service); }, Timeout), qPrintable(tavix.log()));

        tavix.process.terminate();
        QVERIFY(tavix.waitForEnd(Timeout));
        QCOMPARE(tavix.process.exitCode(), 0);
    }

    void shouldChooseAnInstalledBackgroundAndShowTheAboutPage()
    {
        FakeDBusService notes(FakeDBusService::Bus::System, QStringLiteral("org.freedesktop.Notifications"),
                              QStringLiteral("/org/freedesktop/Notifications"));
        QVERIFY(notes.start());
        ProgramRun tavix;
        QVERIFY2(startProgram(tavix), qPrintable(tavix.log()));
        const QString home = windowNamed(QStringLiteral("Tavix"));
        const QString hub = openSettings();
        QVERIFY(!hub.isEmpty());

        // Themes, then the first installed picture.
        xdotool({"mousemove", "--window", hub, "580", "150", "click", "1"});
        const QString themes = windowNamed(QStringLiteral("Themes"));
        QVERIFY(!themes.isEmpty());
        const QString first = desktop.programs().shareDir() + QStringLiteral("/tavix/backgrounds/Dusk.jpg");
        QVERIFY(QFile::exists(first));
        xdotool({"mousemove", "--window", themes, "400", "90", "click", "1"});
        QTRY_COMPARE_WITH_TIMEOUT(QSettings(configFile(), QSettings::IniFormat)
                                      .value(QStringLiteral("Theme/BackgroundImagePath"))
                                      .toString(),
                                  first, Timeout);

        // Back home.
        QVERIFY(closeWindow(themes));
        QTRY_VERIFY_WITH_TIMEOUT(xdotool({"search", "--onlyvisible", "--name", "^Themes$"}).isEmpty(), Timeout);
        QVERIFY(closeWindow(hub));
        QTRY_VERIFY_WITH_TIMEOUT(xdotool({"search", "--onlyvisible", "--name", "^Tavix Settings$"}).isEmpty(), Timeout);

        // About..., and a tap anywhere closes it.
        QVERIFY(openMenuEntry(2));
        const QString about = windowNamed(QStringLiteral("About Tavix..."));
        QVERIFY(!about.isEmpty());
        xdotool({"mousemove", "--window", about, "400", "200", "click", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(xdotool({"search", "--onlyvisible", "--name", "^About Tavix...$"}).isEmpty(),
                                 Timeout);
        QCOMPARE(tavix.process.state(), QProcess::Running);

        tavix.process.terminate();
        QVERIFY(tavix.waitForEnd(Timeout));
        QCOMPARE(tavix.process.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(SettingsProgramTest)
#include "settingsprogramtest.moc"
