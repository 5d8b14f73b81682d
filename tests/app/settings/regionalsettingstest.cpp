// The regional settings: the zone preselected from the device's offset, the stored zone,
// the week start and the language, and the one reread of the settings store.
#include "Clock.h"
#include "FakeDBusService.h"
#include "IconButton.h"
#include "NativeWindow.h"
#include "RegionalSettings.h"
#include "SettingsFixture.h"
#include "TavixSettings.h"
#include "ThemeEngine.h"
#include "TimeZoneMenu.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>

#include <ctime>

using namespace SettingsFixture;

namespace {

// tzset() makes the C library read TZ again, since changing the environment alone need not affect
// a zone it has already loaded. The zone counts for the whole process, so init() puts the pinned
// one back before each test.
void useZone(const QByteArray& zone)
{
    qputenv("TZ", zone);
    tzset();
}

// processEvents() need not deliver a deleteLater() posted while no event loop runs, as in a test
// body. Sending the DeferredDelete events by hand, with no receiver named, deletes the waiting
// objects; the second call then handles what their destructors posted.
void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

// The tests share one Config and the TZ variable of the process, and both outlive a single test.
// init() resets them, so a test sets just what it needs before it makes its screen.
class RegionalSettingsTest : public QObject
{
    Q_OBJECT

    Config* config = Config::instance();
    // Read when the test object is made, before a test changes TZ, so it holds the zone the run
    // was started with.
    const QByteArray pinnedZone = qgetenv("TZ");

    TimeZoneMenu* zoneMenu(RegionalSettings& screen) { return screen.findChild<TimeZoneMenu*>("timeZoneMenu"); }
    TextureButton* languageSelector(RegionalSettings& screen)
    {
        return screen.findChild<TextureButton*>("languageSelector");
    }

    // The settings hub over a home screen, with the regional screen opened from it.
    RegionalSettings* openFromHub(Window* home, TavixSettings*& hub)
    {
        // Handed out through the reference, so the caller has the hub apart from the screen
        // returned here.
        hub = new TavixSettings;
        new NativeWindow<TavixSettings>(hub, home);
        Window::fromWidget(hub)->show();
        if (!QTest::qWaitForWindowExposed(hub))
            return nullptr;
        auto* button = hub->findChild<IconButton*>("settingsOtherButton");
        // The click goes to the hub's window, not to the button, so it must be given in the hub's
        // coordinates and takes the way of a user's click through the window.
        QTest::mouseClick(hub->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          button->mapTo(hub, button->rect().center()));
        return hub->findChild<RegionalSettings*>();
    }

private slots:
    void initTestCase()
    {
        prepareProgram();
        // Made at start-up by the program; making it reads the store.
        ThemeEngine::instance();
        // The date decides the offset where a zone has summer time: St John's is at -03:30 in
        // January but at -02:30 in July, and the table below expects -03:30.
        Tavix::Clock::setFixed(QDateTime(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC));
    }

    void init()
    {
        useZone(pinnedZone);
        freshSettings();
    }

    void cleanupTestCase()
    {
        useZone(pinnedZone);
        Tavix::Clock::setFixed(QDateTime());
    }

    // First, while the store has not been reread in this process yet.
    void shouldKeepAnUnsavedChangeOfTheVisitAtTheFirstShow()
    {
        auto* home = new NativeWindow<QWidget>(nullptr);
        home->contentWidget()->resize(800, 480);
        home->show();
        FakeDBusService* notes = FakeDBusService::notifications(this);
        QVERIFY(notes->start());
        TavixSettings* hub = nullptr;
        // An alarm level picked on the alarm screen in the same visit, not saved yet.
        config->alarmSoundVolume = 1;

        RegionalSettings* screen = openFromHub(home, hub);
        QVERIFY(screen && screen->isVisible());
        QCOMPARE(config->alarmSoundVolume, 1);
        QTRY_VERIFY(!EventWatcher::isBlocking());

        // Sunday counts at once and reaches the file when the hub is left.
        QTest::mouseClick(screen->findChild<QRadioButton*>("weekStartSundayButton"), Qt::LeftButton);
        QCOMPARE(config->weekStartsWith, false);
        // True stands for Monday. The file still has it while the Config already says Sunday, so
        // the click by itself wrote nothing.
        QCOMPARE(storedValue("WeekStartsWith").toBool(), true);
        Window::fromWidget(screen)->close();
        Window::fromWidget(hub)->show();
        // The closed screen must still exist here, and the hub's return must not have set its
        // buttons back.
        QCOMPARE(screen->findChild<QRadioButton*>("weekStartSundayButton")->isChecked(), true);
        home->show();
        // The file is compared after the waiting deletions have run; both the week start and the
        // alarm level must have reached it by then.
        processDeferredDeletes();
        QCOMPARE(storedValue("WeekStartsWith").toBool(), false);
        QCOMPARE(storedValue("AlarmSoundVolume").toInt(), 1);
        // The home goes first and the deletions it leaves waiting are run, so the notification
        // service is still there for whatever the windows do on their way out.
        delete home;
        processDeferredDeletes();
        delete notes;
    }

    void shouldPreselectTheZoneOfTheDeviceOffset_data()
    {
        // The offset is written as hours times 100 plus minutes, with the sign in front: +05:45 is
        // 545 and -03:30 is -330, not a count of minutes. The index is the row in the menu, and -1
        // in both columns means that no row fits.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("offset");
        QTest::newRow("Johannesburg") << QByteArray("Africa/Johannesburg")
                                      << "(UTC+02:00) Kaliningrad, South Africa" << 15 << 200;
        QTest::newRow("UTC") << QByteArray("UTC") << "(UTC) Western Europe Time, London" << 13 << 0;
        QTest::newRow("St John's") << QByteArray("America/St_Johns") << "(UTC-03:30) Newfoundland" << 9 << -330;
        QTest::newRow("Kathmandu") << QByteArray("Asia/Kathmandu") << "(UTC+05:45) Kathmandu" << 22 << 545;
        QTest::newRow("Tongatapu, no entry") << QByteArray("Pacific/Tongatapu") << QString() << -1 << -1;
    }

    void shouldPreselectTheZoneOfTheDeviceOffset()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, shown);
        QFETCH(int, index);
        QFETCH(int, offset);
        // The zone has to be in force before the screen is made and shown, as the preselection
        // comes from it.
        useZone(zone);
        RegionalSettings screen;
        screen.show();
        QCOMPARE(zoneMenu(screen)->currentIndex(), index);
        if (index >= 0)
            QCOMPARE(zoneMenu(screen)->text(), shown);
        screen.hide();
        QCOMPARE(config->timeZoneIndex, index);
        QCOMPARE(config->timeZoneOffset, offset);
    }

    void shouldShowAStoredZoneWhateverTheOffset()
    {
        // By its offset this zone would give row 22, as the table above shows, so row 13 can only
        // come from the stored index. The stored offset must follow that row as well: 0, not 545.
        useZone("Asia/Kathmandu");
        config->timeZoneIndex = 13;
        RegionalSettings screen;
        screen.show();
        QCOMPARE(zoneMenu(screen)->currentIndex(), 13);
        screen.hide();
        QCOMPARE(config->timeZoneOffset, 0);
    }

    void shouldStoreAZoneThePickedOne()
    {
        RegionalSettings screen;
        screen.resize(800, 424);
        screen.show();
        // The menu is opened by a real click, so the window has to be on the screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTest::mouseClick(zoneMenu(screen), Qt::LeftButton);
        pickRow(zoneMenu(screen), 22);
        screen.hide();
        QCOMPARE(config->timeZoneIndex, 22);
        QCOMPARE(config->timeZoneOffset, 545);
    }

    void shouldKeepTheWeekStartAcrossShows_data()
    {
        QTest::addColumn<bool>("monday");
        QTest::newRow("Monday") << true;
        QTest::newRow("Sunday") << false;
    }

    void shouldKeepTheWeekStartAcrossShows()
    {
        QFETCH(bool, monday);
        // Starts from the opposite day, so the click has to change the value and cannot pass on
        // what was already set.
        config->weekStartsWith = !monday;
        RegionalSettings screen;
        screen.show();
        const char* button = monday ? "weekStartMondayButton" : "weekStartSundayButton";
        QTest::mouseClick(screen.findChild<QRadioButton*>(button), Qt::LeftButton);
        QCOMPARE(config->weekStartsWith, monday);
        // The same screen object is shown twice; the second show must take the chosen day and not
        // fall back to the other button.
        screen.hide();
        screen.show();
        QVERIFY(screen.findChild<QRadioButton*>(button)->isChecked());
        QVERIFY(!screen.findChild<QRadioButton*>(monday ? "weekStartSundayButton" : "weekStartMondayButton")
                     ->isChecked());
    }

    void shouldOfferEnglishOnly()
    {
        RegionalSettings screen;
        screen.show();
        QCOMPARE(languageSelector(screen)->items(), QStringList{"English"});
        QCOMPARE(languageSelector(screen)->currentIndex(), 0);
        screen.hide();
        QCOMPARE(config->language, 0);

        // A stored language beyond the list selects nothing.
        config->language = 3;
        RegionalSettings other;
        other.show();
        QCOMPARE(languageSelector(other)->currentIndex(), -1);
        other.hide();
        QCOMPARE(config->language, -1);
    }

    void shouldNameItsTextsAndHelp()
    {
        RegionalSettings screen;
        screen.show();
        QCOMPARE(screen.windowTitle(), QStringLiteral("Regional Settings"));
        QCOMPARE(screen.property("HelpOverlayQmlFile").toUrl(),
                 QUrl(QStringLiteral("qrc:/guide/screens/regional_settings.qml")));
        const QList<QAction*> entries = screen.findChild<QMenuBar*>()->actions();
        // Help must be the only entry, so a further entry in the menu bar fails here.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first()->text(), QStringLiteral("Help"));
        QCOMPARE(screen.findChild<QLabel*>("label_3")->text(), QStringLiteral("Week begins in calendar with:"));
    }
};

QTEST_MAIN(RegionalSettingsTest)
#include "regionalsettingstest.moc"
