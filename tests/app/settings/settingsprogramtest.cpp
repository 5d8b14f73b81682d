// The installed program under a private X server, driven by clicks and keys of xdotool:
// from the home window into the settings, the background services switched off, and
// back home, with the settings file and the system notes checked afterwards; an installed
// background chosen; the about page opened and closed.
#include "FakeDBusService.h"
#include "XDriver.h"
#include "XServer.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const int Timeout = 60000;

} // namespace

class SettingsProgramTest : public QObject
{
    Q_OBJECT

    QTemporaryDir root;
    XServer xvfb;
    XDriver x;
    QProcess tavix;
    QString display;
    QByteArray log;

    QString xdotool(const QStringList& arguments) { return x.xdotool(arguments); }

    // The id of the shown window with this exact title, once it shows.
    QString windowNamed(const QString& title) { return x.waitForWindow(title, Timeout); }

    QStringList shownWindows() { return x.shownWindows(); }

    bool waitForAnotherWindow(const QStringList& before, int timeoutMs = Timeout)
    {
        return x.waitForAnotherWindow(before, timeoutMs);
    }

    bool closeWindow(const QString& id) { return x.closeWindow(id); }

    bool waitForLog(const QByteArray& text)
    {
        QDeadlineTimer deadline(Timeout);
        while (!log.contains(text) && !deadline.hasExpired() && tavix.state() == QProcess::Running) {
            tavix.waitForReadyRead(1000);
            log += tavix.readAll();
        }
        return log.contains(text);
    }

    QString configFile() const { return root.filePath(QStringLiteral("config/Dravmoor/Tavix.conf")); }

    // Starts the installed program in the test's home and waits for its home screen.
    bool startProgram()
    {
        QDir(root.path()).mkpath(QStringLiteral("home/.tavix"));
        QDir(root.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        {
            QSettings settings(configFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("FirstStart"), false);
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("TAVIX_SHARE_DIR"), root.filePath(QStringLiteral("dest/usr/share")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("PHONON_GST_AUDIOSINK"), QStringLiteral("fake"));
        // Offline from the start, whatever this machine's network: no ad request fails later.
        environment.insert(QStringLiteral("TAVIX_DEVICE_ONLINE"), QStringLiteral("0"));
        log.clear();
        tavix.setProcessEnvironment(environment);
        tavix.setProcessChannelMode(QProcess::MergedChannels);
        tavix.start(root.filePath(QStringLiteral("dest/usr/bin/Tavix")), QStringList());
        // Offline from the start, the home says so once, a few seconds in.
        return tavix.waitForStarted(Timeout) && waitForLog("Home shown with ") && answerBox(QStringLiteral("Offline mode"));
    }

    bool answerBox(const QString& title) { return x.answerBox(title, Timeout); }

    // Opens the home's File menu and takes the entry below the first n times.
    bool openMenuEntry(int downs)
    {
        const QString home = windowNamed(QStringLiteral("Tavix"));
        if (home.isEmpty())
            return false;
        // The first click may land while the start-up splash still covers the home.
        const QStringList before = shownWindows();
        bool menuShown = false;
        for (int attempt = 0; attempt < 20 && !menuShown; ++attempt) {
            xdotool({"mousemove", "--window", home, "20", "10", "click", "1"});
            menuShown = waitForAnotherWindow(before, 3000);
        }
        if (!menuShown)
            return false;
        QStringList keys{"key"};
        for (int i = 0; i < downs; ++i)
            keys << "Down";
        xdotool(keys << "Return");
        return true;
    }

    // The settings hub, opened from the home's menu: its window id, or empty.
    QString openSettings()
    {
        return openMenuEntry(1) ? windowNamed(QStringLiteral("Tavix Settings")) : QString();
    }

private slots:
    void initTestCase()
    {
        QProcess install;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESTDIR"), root.filePath(QStringLiteral("dest")));
        install.setProcessEnvironment(environment);
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral("cmake"),
                      {"--install", qEnvironmentVariable("TAVIX_BUILD_DIR"), "--prefix", "/usr"});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());

        display = xvfb.start(Timeout);
        QVERIFY2(!display.isEmpty(), "Xvfb did not start");
        x.setDisplay(display);
    }

    void cleanupTestCase()
    {
        if (tavix.state() != QProcess::NotRunning) {
            tavix.terminate();
            if (!tavix.waitForFinished(10000))
                tavix.kill();
        }
    }

    void shouldSwitchTheServicesOffFromTheHomeScreen()
    {
        FakeDBusService notes(FakeDBusService::Bus::System, QStringLiteral("org.freedesktop.Notifications"),
                              QStringLiteral("/org/freedesktop/Notifications"));
        QVERIFY(notes.start());

        QVERIFY2(startProgram(), log.constData());
        const QString hub = openSettings();
        QVERIFY(!hub.isEmpty());

        // The alarm screen once, and back to the hub with the window's close button.
        xdotool({"mousemove", "--window", hub, "200", "150", "click", "1"});
        const QString alarms = windowNamed(QStringLiteral("Alarm Settings"));
        QVERIFY(!alarms.isEmpty());
        QVERIFY(closeWindow(alarms));
        QTRY_VERIFY_WITH_TIMEOUT(xdotool({"search", "--onlyvisible", "--name", "^Alarm Settings$"}).isEmpty(), Timeout);
        QCOMPARE(notes.calls().size(), 0);

        // The window menu's first entry, and Yes to the question.
        xdotool({"windowfocus", "--sync", hub});
        xdotool({"key", "alt"});
        xdotool({"key", "Return"});
        QVERIFY(answerBox(QStringLiteral("Tavix background services")));

        // Back home.
        QVERIFY(closeWindow(hub));
        QVERIFY(notes.waitForCalls(1, Timeout));
        QTRY_VERIFY_WITH_TIMEOUT(xdotool({"search", "--onlyvisible", "--name", "^Tavix Settings$"}).isEmpty(), Timeout);
        QVERIFY(!notes.waitForCalls(2, 500));
        QCOMPARE(notes.calls().first().arguments, QStringList{"Settings saved."});

        QSettings stored(configFile(), QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("EnableDaemon")).toString(), QStringLiteral("false"));
        QCOMPARE(stored.value(QStringLiteral("AlarmSoundVolume")).toInt(), 3);
        QCOMPARE(tavix.state(), QProcess::Running);

        tavix.terminate();
        QVERIFY(tavix.waitForFinished(Timeout));
        QCOMPARE(tavix.exitCode(), 0);
    }

    void shouldChooseAnInstalledBackgroundAndShowTheAboutPage()
    {
        FakeDBusService notes(FakeDBusService::Bus::System, QStringLiteral("org.freedesktop.Notifications"),
                              QStringLiteral("/org/freedesktop/Notifications"));
        QVERIFY(notes.start());
        QVERIFY2(startProgram(), log.constData());
        const QString home = windowNamed(QStringLiteral("Tavix"));
        const QString hub = openSettings();
        QVERIFY(!hub.isEmpty());

        // Themes, then the first installed picture.
        xdotool({"mousemove", "--window", hub, "580", "150", "click", "1"});
        const QString themes = windowNamed(QStringLiteral("Themes"));
        QVERIFY(!themes.isEmpty());
        const QString first = root.filePath(QStringLiteral("dest/usr/share/tavix/backgrounds/Dusk.jpg"));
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
        QCOMPARE(tavix.state(), QProcess::Running);

        tavix.terminate();
        QVERIFY(tavix.waitForFinished(Timeout));
        QCOMPARE(tavix.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(SettingsProgramTest)
#include "settingsprogramtest.moc"
