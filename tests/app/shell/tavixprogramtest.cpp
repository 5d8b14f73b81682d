// The installed program, end to end: installed into a scratch folder, started in a home
// of its own on a store with tasks, an alarm and a due daily series, talked to over its
// real socket, and its store file read with SQLite.
#include "Alarm.h"
#include "BannerAdLogger.h"
#include "Clock.h"
#include "Contrast.h"
#include "DailySeries.h"
#include "ConfigKeys.h"
#include "Crypto.h"
#include "CryptoXml.h"
#include "FakeAdServer.h"
#include "FakeDBusService.h"
#include "InstalledPrograms.h"
#include "Paths.h"
#include "Pool.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "Recurrence.h"
#include "Screenshots.h"
#include "SocketCrowd.h"
#include "StoreLocker.h"
#include "StoreProbe.h"
#include "TavixDesktop.h"
#include "TestPki.h"
#include "Todo.h"
#include "XDriver.h"
#include "XServer.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>
#include <signal.h>
#include <sys/stat.h>

using namespace Tavix;

namespace {

const int StartTimeoutMs = 60000;
const char* const ReadyLine = "Home shown with ";
// "Now" for the program and for the store it starts on.
const QDateTime Now(QDate(2026, 3, 16), QTime(9, 0), Qt::UTC);

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The installed program's environment for a user, with "now" fixed and no display.
QProcessEnvironment programEnvironment(const ProgramUser& user, const InstalledPrograms& programs)
{
    QProcessEnvironment environment = user.environment(programs);
    environment.insert("TAVIX_CLOCK_START", Now.toString(Qt::ISODate));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

// One of the banner framework's stores next to the settings file ("cxml", "xcache").
QString bannerStore(const ProgramUser& user, const QString& extension)
{
    return user.filePath("config/Dravmoor/Tavix." + extension);
}

// What the store holds at start, by id.
struct StoreContent
{
    int alarmedTask = 0;
    int alarm = 0;
    int series = 0;
};

StoreContent fillStore(const QString& path)
{
    StoreContent content;
    Clock::setFixed(Now);
    {
        Pool pool(path, QStringLiteral("fixture"));
        pool.start();
        StoreLocker locker;
        Todo* alarmed = nullptr;
        const QStringList notes{"Call the plumber about the sink", "Pick up the dry cleaning", "Send the quarterly report"};
        for (int i = 0; i < notes.size(); ++i) {
            Todo* task = pool.newTodo();
            task->note = notes.at(i);
            task->setTimeZone(QStringLiteral("+00:00"));
            task->setStartDate(Now.addSecs(3600 * (i + 1)));
            task->setEndDate(Now.addSecs(3600 * (i + 2)));
            alarmed = alarmed ? alarmed : task;
        }
        Alarm* alarm = pool.newAlarm();
        alarm->setTodo(alarmed);
        alarm->setAlarmTime(Now.addSecs(1800));
        alarm->is_active = true;

        // Every day at 08:00 since three days ago; nothing instanced yet.
        const QDateTime first = Now.addDays(-3).addSecs(-3600);
        Recurrence* rule = addDailySeries(pool, QStringLiteral("Morning walk with the dog"), QStringLiteral("+00:00"), first, first);
        pool.synchronizeToDatabase();

        content.alarmedTask = alarmed->todo_id;
        content.alarm = alarm->alarm_id;
        content.series = rule->recurrence_id;
    }
    Clock::setFixed(QDateTime());
    return content;
}

bool sendCommand(const QString& socket, const QByteArray& command)
{
    QLocalSocket client;
    client.connectToServer(socket);
    if (!client.waitForConnected(5000))
        return false;
    client.write(command);
    if (!client.waitForBytesWritten(5000))
        return false;
    client.disconnectFromServer();
    return true;
}

// The settings map of one of the banner framework's encrypted stores.
QSettings::SettingsMap readBannerStore(const QString& path)
{
    QSettings::SettingsMap map;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        readCryptoXml(file, map);
    return map;
}

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(StartTimeoutMs))
        return QString();
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

} // namespace

class TavixProgramTest : public QObject
{
    Q_OBJECT

private:
    InstalledPrograms m_programs;
    QString m_program;
    FakeDBusService* m_notifications = nullptr;

private slots:
    void initTestCase()
    {
        // Install the build the way a package would, into a scratch root.
        QVERIFY2(m_programs.install(), qPrintable(m_programs.errorText()));
        m_program = m_programs.program("Tavix");
        QVERIFY(QFileInfo(m_program).isExecutable());
        QVERIFY(QFile::exists(m_programs.shareDir() + "/tavix-backend/db/tavix_lite_db.sql"));

        m_notifications = FakeDBusService::notifications(this);
        QVERIFY(m_notifications->start());
    }

    // Under a permissive umask the user's folder and files end up private, the existing
    // ones tightened and logged; a runtime folder open to everyone is left as it is.
    void shouldKeepTheUsersFilesPrivate()
    {
        ProgramUser user;
        fillStore(user.store());
        QSettings(user.settingsFile(), QSettings::IniFormat).setValue("ListBatchSize", 40);
        const QString data = user.home() + "/.tavix";
        QFile::setPermissions(data, QFileDevice::Permissions(0x7755));
        QFile::setPermissions(user.store(), QFileDevice::Permissions(0x6644));
        const QString shared = user.home() + "/shared-runtime";
        QVERIFY(QDir().mkpath(shared));
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        QProcessEnvironment environment = programEnvironment(user, m_programs);
        environment.insert("XDG_RUNTIME_DIR", shared);
        const mode_t saved = ::umask(022);
        ProgramRun tavix(m_program, environment);
        ::umask(saved);
        QVERIFY2(tavix.waitFor(ReadyLine), qPrintable(tavix.log()));

        const auto mode = [](const QString& path) {
            struct stat info {};
            return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
        };
        QCOMPARE(mode(data), 0700);
        QCOMPARE(mode(user.store()), 0600);
        QCOMPARE(mode(user.settingsFile()), 0600);
        QVERIFY2(tavix.log().contains(QStringLiteral("Made %1 private (mode 600, was 644)").arg(user.store())),
                 qPrintable(tavix.log()));
        // The shared folder is passed over: the socket lives in the private fallback.
        QCOMPARE(mode(shared), 01777);
        QVERIFY(!QFile::exists(shared + "/TavixLocalService"));
        QVERIFY(QFile::exists(data + "/run/TavixLocalService"));
        QCOMPARE(mode(data + "/run"), 0700);

        QVERIFY(tavix.signal(SIGTERM));
        QVERIFY(tavix.waitForEnd());
        QCOMPARE(tavix.process.exitCode(), 0);
        QCOMPARE(mode(user.store()), 0600);
    }

    // A first Tavix that is stopped (a blocked GUI thread), its socket's backlog full or
    // not, still holds the store: a second one never opens it, keeps trying to reach the
    // first, says so when it cannot, and ends with status 2 though nobody closes its box.
    // A connection that the system takes for the stopped program is no answer.
    void shouldNeverOpenTheStoreBesideABusyTavix_data()
    {
        QTest::addColumn<bool>("backlogFull");
        QTest::newRow("backlog full") << true;
        QTest::newRow("connections taken, none read") << false;
    }

    void shouldNeverOpenTheStoreBesideABusyTavix()
    {
        QFETCH(bool, backlogFull);
        ProgramUser user;
        fillStore(user.store());
        const QProcessEnvironment environment = programEnvironment(user, m_programs);
        ProgramRun first(m_program, environment);
        QVERIFY2(first.waitFor(ReadyLine), qPrintable(first.log()));
        QVERIFY(first.signal(SIGSTOP));
        SocketCrowd backlog;
        if (backlogFull)
            QVERIFY(backlog.fill(user.socket()));

        ProgramRun second(m_program, environment);
        const QString pid = QString::number(second.process.processId());
        const QString store = QFileInfo(user.store()).canonicalFilePath();
        bool opened = false;
        const bool gaveUp = QTest::qWaitFor(
            [&] {
                const QFileInfoList fds = QDir("/proc/" + pid + "/fd").entryInfoList(QDir::AllEntries | QDir::System);
                for (const QFileInfo& fd : fds)
                    opened = opened || fd.symLinkTarget().startsWith(store);
                return second.log().contains("Tavix does not open the store");
            },
            StartTimeoutMs);
        QVERIFY2(gaveUp, qPrintable(second.log()));
        QVERIFY(!opened);
        QVERIFY(second.log().contains("Another program holds the task store; Tavix waits for it."));
        QVERIFY(!second.log().contains(ReadyLine));
        QVERIFY(!second.log().contains("starts without it"));
        QVERIFY(!second.log().contains("brought to the front"));
        QVERIFY2(second.waitForEnd(StartTimeoutMs), qPrintable(second.log()));
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process.exitCode(), 2);

        backlog.clear();
        QVERIFY(first.signal(SIGCONT));
        QVERIFY(first.signal(SIGTERM));
        QVERIFY(first.waitForEnd());
        QCOMPARE(first.process.exitCode(), 0);
    }

    void shouldLoadAndListTheInstalledPluginsOnAFirstStart()
    {
        ProgramUser user;
        QSettings(user.settingsFile(), QSettings::IniFormat).remove("FirstStart");
        QProcessEnvironment environment = user.environment(m_programs);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        ProgramRun tavix(m_program, environment);
        QVERIFY2(tavix.waitFor(ReadyLine), qPrintable(tavix.log()));

        const QStringList installed{"libAddressBookFeed.so", "libDialLauncher.so", "libMailLauncher.so"};
        QCOMPARE(QDir(m_programs.shareDir() + "/tavix/plugins").entryList(QDir::Files, QDir::Name), installed);
        QTRY_COMPARE_WITH_TIMEOUT(
            QSettings(user.settingsFile(), QSettings::IniFormat).value("EnabledPluginList").toStringList(), installed,
            10000);
        QVERIFY2(!tavix.log().contains("Plug-in cannot be loaded!"), qPrintable(tavix.log()));
        QVERIFY2(!tavix.log().contains("Plug-in interface error!"), qPrintable(tavix.log()));

        // The first start's question stays open offscreen; the signal ends the program all the same.
        QVERIFY(tavix.signal(SIGTERM));
        QVERIFY(tavix.waitForEnd());
        QCOMPARE(tavix.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tavix.process.exitCode(), 0);
    }

    void shouldObeyTheCommandsAndEndCleanlyOnSigterm()
    {
        ProgramUser user;
        const StoreContent content = fillStore(user.store());
        ProgramRun tavix(m_program, programEnvironment(user, m_programs));
        QVERIFY2(tavix.waitFor(ReadyLine), qPrintable(tavix.log()));
        QVERIFY(tavix.log().startsWith("TAVIX STARTED\n"));
        QVERIFY2(tavix.log().contains("Home shown with 3 things"), qPrintable(tavix.log()));
        {
            // The home needs no D-Bus: the bus plug-in comes with the first note or mail.
            // (Under X11 Qt's platform plug-in maps it by itself.)
            QFile maps(QStringLiteral("/proc/%1/maps").arg(tavix.process.processId()));
            QVERIFY(maps.open(QIODevice::ReadOnly));
            const QByteArray libraries = maps.readAll();
            for (const char* library : {"libtavix-bus", "libQt5DBus", "libdbus-1"})
                QVERIFY2(!libraries.contains(library), library);
        }

        // The service handled the alarm: the task is done, the alarm off and moved.
        const uint alarmTime = uint(Now.addSecs(7200).toSecsSinceEpoch());
        QVERIFY(sendCommand(user.socket(), QStringLiteral("UPDATE_TODO_ALARM %1 %2 1 0 %3")
                                               .arg(content.alarmedTask).arg(content.alarm).arg(alarmTime).toLatin1()));
        const QString task = QStringLiteral(" FROM TODO_PROJECT WHERE todo_id=%1").arg(content.alarmedTask);
        const QString alarm = QStringLiteral(" FROM ALARM WHERE alarm_id=%1").arg(content.alarm);
        QTRY_COMPARE_WITH_TIMEOUT(StoreProbe::cell(user.store(), "SELECT is_done" + task).toInt(), 1, StartTimeoutMs);
        QCOMPARE(StoreProbe::cell(user.store(), "SELECT is_active" + alarm).toInt(), 0);
        QCOMPARE(StoreProbe::cell(user.store(), "SELECT alarm_time" + alarm).toString(),
                 QStringLiteral("2026-03-16 11:00:00.000"));

        // The daily series gets its instance from the program, which writes it.
        const QString instances =
            QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE is_sample=0 AND is_deleted=0 AND recurrence_id=%1")
                .arg(content.series);
        QCOMPARE(StoreProbe::cell(user.store(), instances).toInt(), 0);
        QVERIFY(sendCommand(user.socket(), "START_TASK_INSTANCING\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT(StoreProbe::cell(user.store(), instances).toInt() >= 1, StartTimeoutMs);

        // "SHUTDOWN" while the home is on screen is ignored: the next command still works.
        QVERIFY(sendCommand(user.socket(), "SHUTDOWN"));
        QVERIFY(sendCommand(user.socket(), QStringLiteral("UPDATE_TODO_ALARM %1 %2 0 1 %3")
                                               .arg(content.alarmedTask).arg(content.alarm).arg(alarmTime).toLatin1()));
        QTRY_COMPARE_WITH_TIMEOUT(StoreProbe::cell(user.store(), "SELECT is_done" + task).toInt(), 0, StartTimeoutMs);
        QCOMPARE(tavix.process.state(), QProcess::Running);
        QVERIFY(!tavix.log().contains("Shutting down..."));

        // A second Tavix hands over to the first and leaves the store alone.
        const QByteArray before = fileHash(user.store());
        {
            ProgramRun second(m_program, programEnvironment(user, m_programs));
            QVERIFY(second.waitForEnd());
            QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.process.exitCode(), 0);
            QVERIFY2(second.log().contains("Tavix runs already"), qPrintable(second.log()));
            QVERIFY(!second.log().contains(ReadyLine));
        }
        QCOMPARE(fileHash(user.store()), before);
        QCOMPARE(tavix.process.state(), QProcess::Running);

        QVERIFY(tavix.signal(SIGTERM));
        QVERIFY(tavix.waitForEnd());
        QCOMPARE(tavix.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tavix.process.exitCode(), 0);
        QVERIFY(tavix.log().contains("Received signal: 15"));
        QVERIFY2(!QFile::exists(user.socket()), "the socket outlived the program");
    }

    void shouldShowAServedBannerAndKeepItsQueue()
    {
        // The ad server on this machine, trusted through the program's own cipher.
        TestPki pki;
        FakeAdServer server(pki);
        QVERIFY(server.start());
        const qint32 adId = 4711;
        server.setAnswer("/givequeue",
                         FakeAdServer::body("<?xml version=\"1.0\"?><answer><roundrobin rounds=\"3\" days=\"2\"/>"
                                            "<recipe id=\"" + QByteArray::number(adId) + "\" interval=\"40\">"
                                            "<code size=\"22\"><![CDATA[<b>Served banner</b>]]></code></recipe></answer>"));
        ProgramUser user;
        fillStore(user.store());
        {
            QSettings settings(user.settingsFile(), QSettings::IniFormat);
            const QByteArray caData = BannerAdFramework::Crypto::instance()->encrypt(pki.caCertificatePem()).toBase64();
            settings.setValue("BannerAds/CaCertificateData", QString::fromLatin1(caData));
            settings.setValue("BannerAds/Host", "127.0.0.1");
            settings.setValue("BannerAds/Port", server.port());
        }
        QVERIFY(pki.writeClientCredentials(user.home() + "/.tavix"));
        QProcessEnvironment environment = programEnvironment(user, m_programs);
        environment.insert("TAVIX_DEVICE_ONLINE", "1");

        ProgramRun tavix(m_program, environment);
        QVERIFY2(tavix.waitFor(ReadyLine), qPrintable(tavix.log()));
        QTRY_VERIFY2_WITH_TIMEOUT(!server.requests("/givequeue").isEmpty(), qPrintable(tavix.log()), StartTimeoutMs);

        // The shown record, read with the program's own cipher.
        QDir().mkpath(Paths::userDataDir());
        BannerAdFramework::BannerAdLogger reader;
        const QString log = user.home() + "/.tavix/banner.log";
        const auto shown = [&]() {
            return reader.readRecords(log).filter(QRegularExpression(QStringLiteral("^%1,.*,SHOWN$").arg(adId)));
        };
        QTRY_VERIFY_WITH_TIMEOUT(!shown().isEmpty(), StartTimeoutMs);

        QVERIFY(tavix.signal(SIGTERM));
        QVERIFY(tavix.waitForEnd());
        QCOMPARE(tavix.process.exitCode(), 0);

        // The queue and its counters outlive the run.
        const QSettings::SettingsMap counters = readBannerStore(bannerStore(user, "cxml"));
        QVERIFY2(!counters.isEmpty(), qPrintable(tavix.log()));
        // One banner shown of a one-recipe list: its position is past it, or a new round began.
        const int position = counters.value(BannerAdFramework::QueuePositionKey).toInt();
        const int rounds = counters.value(BannerAdFramework::QueueRoundsKey).toInt();
        QVERIFY2((position == 1 && rounds == 3) || (position == 0 && rounds == 2),
                 qPrintable(QStringLiteral("position %1, rounds %2").arg(position).arg(rounds)));
        QCOMPARE(counters.value(BannerAdFramework::QueueRunDaysKey).toInt(), 2);
        QVERIFY(counters.value(BannerAdFramework::QueueDownloadDateKey).toDateTime().isValid());
        const QSettings::SettingsMap queue = readBannerStore(bannerStore(user, "xcache"));
        QVERIFY2(queue.value(QStringLiteral("Queue_Entry_0/Id")) == QVariant(adId),
                 qPrintable(QStringList(queue.keys()).join(' ')));
        QCOMPARE(queue.value(QStringLiteral("Queue_Entry_0/Size_22_HTML")), QVariant(QStringLiteral("<b>Served banner</b>")));
    }

    void shouldEndWithStatus0OnASignalRightAfterStartUp_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void shouldEndWithStatus0OnASignalRightAfterStartUp()
    {
        // The home may paint its counts while the splash still waits for it, before the
        // event loop runs: a signal then must end the program all the same.
        QFETCH(int, signalNumber);
        ProgramUser user;
        fillStore(user.store());
        ProgramRun tavix(m_program, programEnvironment(user, m_programs));
        QVERIFY2(tavix.waitFor(ReadyLine), qPrintable(tavix.log()));
        QVERIFY(tavix.signal(signalNumber));
        QVERIFY(tavix.waitForEnd());
        QCOMPARE(tavix.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tavix.process.exitCode(), 0);
        QVERIFY(tavix.log().contains(QStringLiteral("Received signal: %1").arg(signalNumber)));
        QVERIFY(!QFile::exists(user.socket()));
    }

    void shouldWriteTheStoreAndExitWith255OnASegmentationFault()
    {
        ProgramUser user;
        fillStore(user.store());
        ProgramRun tavix(m_program, programEnvironment(user, m_programs));
        QVERIFY2(tavix.waitFor(ReadyLine), qPrintable(tavix.log()));

        QVERIFY(tavix.signal(SIGSEGV));
        QVERIFY(tavix.waitForEnd());
        QCOMPARE(tavix.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tavix.process.exitCode(), 255);
        QVERIFY(tavix.log().contains("Critical system error (Segmentation Fault)"));
        QVERIFY(tavix.log().contains("\"[\n0: "));
        QVERIFY(tavix.log().contains("Exiting..."));
        QCOMPARE(StoreProbe::cell(user.store(), "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    }

    void shouldStartQuietlyWithTheNetworkUpAndNoAdServer()
    {
        XServer xvfb;
        const QString display = xvfb.start(StartTimeoutMs);
        QVERIFY2(!display.isEmpty(), "Xvfb did not start");
        ProgramUser user;
        fillStore(user.store());
        QProcessEnvironment environment = programEnvironment(user, m_programs);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", display);
        environment.insert("TAVIX_DEVICE_ONLINE", "1");
        ProgramRun tavix(m_program, environment);
        QVERIFY2(tavix.waitFor(ReadyLine), qPrintable(tavix.log()));

        // The start-up notices come some seconds after the home shows; with an ad server
        // configured but out of reach the offline notice would be among them.
        XDriver x;
        x.setDisplay(display);
        QVERIFY(!x.waitForWindow(QStringLiteral("Tavix"), StartTimeoutMs).isEmpty());
        QVERIFY2(x.waitForWindow(QStringLiteral("Offline mode"), 20000).isEmpty(), qPrintable(tavix.log()));
        QVERIFY2(!tavix.log().contains("[Banner: "), qPrintable(tavix.log()));

        QVERIFY(tavix.signal(SIGTERM));
        QVERIFY(tavix.waitForEnd());
        QCOMPARE(tavix.process.exitCode(), 0);
    }

    void shouldShowAMappedWindowUnderXWithoutGtk3()
    {
        XServer xvfb;
        const QString display = xvfb.start(StartTimeoutMs);
        QVERIFY2(!display.isEmpty(), "Xvfb did not start");
        ProgramUser user;
        fillStore(user.store());
        QProcessEnvironment environment = programEnvironment(user, m_programs);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", display);
        // A GNOME desktop asks Qt for its GTK 3 theme, twice over.
        environment.insert("XDG_CURRENT_DESKTOP", "GNOME");
        environment.insert("QT_QPA_PLATFORMTHEME", "gtk3");
        ProgramRun tavix(m_program, environment);
        QVERIFY2(tavix.waitFor(ReadyLine), qPrintable(tavix.log()));

        QFile maps(QStringLiteral("/proc/%1/maps").arg(tavix.process.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray libraries = maps.readAll();
        QVERIFY2(!libraries.contains("libqgtk3") && !libraries.contains("libgtk-3"), "GTK 3 was loaded");
        // The home needs none of the media frameworks, the web engine, QML or the crypto
        // library: their plug-ins come with the first screen (or banner log record) that does.
        for (const char* library : {"libphonon4qt5", "libQt5Multimedia", "libQt5WebKit", "libQt5Qml", "libcrypto"})
            QVERIFY2(!libraries.contains(library), library);

        // The home is a mapped top-level window named "Tavix", as wide as the screen, once
        // the start-up splash (named alike) has gone, which a loaded machine delays.
        const QRegularExpression named(QStringLiteral("(0x[0-9a-f]+) \"Tavix\": .* (\\d+)x(\\d+)\\+"));
        QStringList mapped;
        QStringList windows;
        QDeadlineTimer deadline(StartTimeoutMs);
        do {
            if (!mapped.isEmpty())
                QTest::qWait(200);
            mapped.clear();
            windows = runTool("xwininfo", {"-display", display, "-root", "-children"}).split('\n');
            for (const QString& line : qAsConst(windows)) {
                const QRegularExpressionMatch match = named.match(line);
                if (!match.hasMatch() || match.captured(2).toInt() != 800)
                    continue;
                if (runTool("xwininfo", {"-display", display, "-id", match.captured(1)}).contains("Map State: IsViewable"))
                    mapped.append(match.captured(1));
            }
        } while (mapped.size() > 1 && !deadline.hasExpired());
        QVERIFY2(mapped.size() == 1, qPrintable(windows.join('\n')));

        // The screen as it shows: the frame's bar over the home, the whole screen and no more,
        // something drawn, the bar's title readable.
        const QString picture = Screenshots::path("Xvfb-root.png");
        QFile::remove(picture);
        runTool("import", {"-display", display, "-window", "root", picture});
        const QImage screen(picture);
        QCOMPARE(screen.size(), QSize(Screenshots::ScreenWidth, Screenshots::ScreenHeight));
        QVERIFY(!Screenshots::isBlank(screen));
        const QStringList poor = Contrast::poorWords(screen, {TavixDesktop::FrameTitleWords});
        QVERIFY2(poor.isEmpty(), qPrintable(poor.join('\n')));

        QVERIFY(tavix.signal(SIGTERM));
        QVERIFY(tavix.waitForEnd());
        QCOMPARE(tavix.process.exitCode(), 0);
    }

    void shouldRefuseAStoreItCannotReadAndLeaveItAsItIs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a database") << "garbage";
        QTest::newRow("a database whose tasks cannot be read") << "tables";
    }

    void shouldRefuseAStoreItCannotReadAndLeaveItAsItIs()
    {
        QFETCH(QString, kind);
        ProgramUser user;
        if (kind == "garbage") {
            QFile file(user.store());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray bytes;
            for (int i = 0; i < 8192; ++i)
                bytes.append(char((i * 131 + 17) % 251));
            file.write(bytes);
        } else {
            // Every table the store has, none with the columns it reads.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("broken"));
            db.setDatabaseName(user.store());
            QVERIFY(db.open());
            for (const char* table : {"ALARM", "BINARY", "FIELD", "FIELD_TYPE", "RECURRENCE"})
                QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE %1 (x)").arg(table)));
            QVERIFY(QSqlQuery(db).exec("CREATE TABLE TODO_PROJECT (id INTEGER PRIMARY KEY AUTOINCREMENT)"));
            QVERIFY(QSqlQuery(db).exec("INSERT INTO TODO_PROJECT DEFAULT VALUES"));
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("broken"));
        }
        const QByteArray before = fileHash(user.store());

        ProgramRun tavix(m_program, programEnvironment(user, m_programs));
        const QRegularExpression error(QStringLiteral("ERROR.*The task store .*%1.* cannot be read")
                                           .arg(QRegularExpression::escape(user.store())));
        // Its box says so on screen until it closes itself, or SIGTERM comes.
        QVERIFY2(tavix.waitFor(QStringLiteral("Told on screen: Tavix cannot open its tasks"), StartTimeoutMs),
                 qPrintable(tavix.log()));
        QVERIFY2(tavix.log().contains(error), qPrintable(tavix.log()));
        QVERIFY(tavix.signal(SIGTERM));
        QVERIFY(tavix.waitForEnd());
        QCOMPARE(tavix.process.exitStatus(), QProcess::NormalExit);
        QVERIFY(tavix.process.exitCode() != 0);
        QVERIFY(!tavix.log().contains(ReadyLine));
        QCOMPARE(fileHash(user.store()), before);
        QVERIFY(!QFile::exists(user.socket()));
    }
};

QTEST_GUILESS_MAIN(TavixProgramTest)
#include "tavixprogramtest.moc"
