/*
 * Drives the settings hub through real windows and mouse clicks and checks what reaches the
 * configuration, the settings file and the notification service. Each case gets a fresh home
 * window and a fake notification service from init(). enterHub() puts the hub over the home
 * window, tap() opens a screen from it, and leaveHub() shows the home window again, which is the
 * moment the hub saves and drops its screens. The cases therefore compare the state before
 * leaveHub() with the state after it. The shared config object holds the values in use, while
 * stored() tells what the file holds.
 */
#include "AlarmSettings.h"
#include "FakeDBusService.h"
#include "FieldtypeSettings.h"
#include "IconButton.h"
#include "NativeWindow.h"
#include "Screenshots.h"
#include "SettingsFixture.h"
#include "TavixSettings.h"
#include "ThemeEngine.h"

#include <QAction>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>

using namespace SettingsFixture;

namespace {

const QString SavedNote = QStringLiteral("Settings saved.");

// deleteLater() only posts an event, and a plain processEvents() call in a test may leave that
// event waiting. Sending the DeferredDelete events by hand makes the objects go now, and the
// second call runs whatever their going has posted.
void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QVariant stored(const char* key)
{
    return storedValue(QString::fromLatin1(key));
}

} // namespace

class TavixSettingsTest : public QObject
{
    Q_OBJECT

    Config* config = Config::instance();
    FakeDBusService* notes = nullptr;
    Window* home = nullptr;
    // Null until the first enterHub() of a case. It stays set after leaveHub(), so a second visit
    // meets the same hub object.
    TavixSettings* hub = nullptr;

    Window* hubWindow() const { return Window::fromWidget(hub); }

    QStringList notesShown() const
    {
        QStringList texts;
        for (const FakeDBusService::Call& call : notes->calls())
            texts << call.arguments;
        return texts;
    }

    // The home screen with the hub over it, as the home window makes them.
    void enterHub()
    {
        // The hub is made once per case and reused, which is what lets the cases about a second
        // visit find leftovers of the first.
        if (!hub) {
            hub = new TavixSettings;
            new NativeWindow<TavixSettings>(hub, home);
        }
        hubWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(hub));
        // Showing a window can leave input blocked for a while. Waiting here keeps the next click
        // from being sent into that time.
        QTRY_VERIFY(!EventWatcher::isBlocking());
    }

    // The click goes to the native window at the button's centre, so Qt has to find the widget
    // under it as it does for a user. The name must be that of an existing IconButton, as the
    // pointer is used unchecked.
    void tap(const char* name)
    {
        auto* button = hub->findChild<IconButton*>(QString::fromLatin1(name));
        QTest::mouseClick(hub->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          button->mapTo(hub, button->rect().center()));
        QTRY_VERIFY(!EventWatcher::isBlocking());
    }

    // Leaving means showing the home window, with no call to the hub itself. The deferred deletes
    // run here so that a case can check right afterwards that the screens are gone.
    void leaveHub()
    {
        home->show();
        processDeferredDeletes();
    }

    QAction* serviceAction() const { return hub->findChild<QAction*>(QStringLiteral("serviceAction")); }

private slots:
    void initTestCase()
    {
        prepareProgram();
    }

    void init()
    {
        freshSettings();
        home = new NativeWindow<QWidget>(nullptr);
        home->contentWidget()->resize(800, 480);
        home->show();
        // Yes is the standing answer to questions. A case that needs another one calls
        // answerWith() again before it triggers the question.
        answerWith(QMessageBox::Yes);
        notes = FakeDBusService::notifications(this);
        QVERIFY(notes->start());
    }

    void cleanup()
    {
        Dialogs::setAnswerer({});
        delete home;
        // The hub's window was made with home as its parent, so the pointer is dropped once home
        // is deleted. The next case then builds its own hub.
        hub = nullptr;
        processDeferredDeletes();
        // The service goes last, after the windows and their deferred deletes, so it is still
        // there for anything they send while closing.
        delete notes;
    }

    void shouldShowTheSameScreenOnEveryTapOfAVisit()
    {
        enterHub();
        tap("settingsAlarmButton");
        auto* first = hub->findChild<AlarmSettings*>();
        QVERIFY(first && first->isVisible());
        QVERIFY(Window::fromWidget(first)->isCurrent());
        Window::fromWidget(first)->close();
        QVERIFY(hubWindow()->isCurrent());
        tap("settingsAlarmButton");
        // Comparing the whole list with the first pointer proves two things: the second tap showed
        // the same object, and it made no further one.
        QCOMPARE(hub->findChildren<AlarmSettings*>(), QList<AlarmSettings*>{first});
        QVERIFY(first->isVisible());
        QCOMPARE(hubWindow()->childWindows().size(), 1);
        QVERIFY(notesShown().isEmpty());
    }

    void shouldSaveOnceWhenTheHubIsLeft()
    {
        enterHub();
        tap("settingsAlarmButton");
        auto* alarms = hub->findChild<AlarmSettings*>();
        // The starting value is checked so that picking row 1 below is known to be a change, from
        // 3 to 1.
        QCOMPARE(config->alarmSoundVolume, 3);
        pickRow(alarms->findChild<TextureButton*>(QStringLiteral("volumeButton")), 1);
        Window::fromWidget(alarms)->close();
        // This wait is meant to run out: closing the alarm screen must not save. It costs its 300
        // ms on each successful run.
        QVERIFY(!notes->waitForCalls(1, 300));
        // An invalid value is expected rather than 3: nothing at all has been stored for the key
        // yet.
        QCOMPARE(stored("AlarmSoundVolume"), QVariant());

        leaveHub();
        QVERIFY(notes->waitForCalls(1));
        // Waiting in vain for a second call shows that leaving saved once, not once per screen.
        QVERIFY(!notes->waitForCalls(2, 300));
        QCOMPARE(notesShown(), QStringList{SavedNote});
        QCOMPARE(stored("AlarmSoundVolume").toInt(), 1);
    }

    void shouldStartTheNextVisitWithNewScreens()
    {
        enterHub();
        tap("settingsAlarmButton");
        Window::fromWidget(hub->findChild<AlarmSettings*>())->close();
        tap("settingsFieldtypeButton");
        // A QPointer turns null when its object is deleted, so the checks after leaveHub() can ask
        // whether the screens are gone without touching freed memory.
        QPointer<AlarmSettings> oldAlarms = hub->findChild<AlarmSettings*>();
        QPointer<FieldtypeSettings> oldActions = hub->findChild<FieldtypeSettings*>();
        QVERIFY(oldActions && oldActions->isVisible());
        // Straight from an open screen back home.
        leaveHub();
        QVERIFY(!oldAlarms);
        QVERIFY(!oldActions);
        QVERIFY(hubWindow()->childWindows().isEmpty());
        QVERIFY(home->isCurrent());
        QVERIFY(notes->waitForCalls(1));
        QCOMPARE(notesShown(), QStringList{SavedNote});

        enterHub();
        tap("settingsAlarmButton");
        QVERIFY(hub->findChild<AlarmSettings*>());
        QCOMPARE(hubWindow()->childWindows().size(), 1);
    }

    // The alarm screen is still open when the hub is left, so the picked value must reach the
    // configuration without the screen being closed first.
    void shouldKeepAProfilePickedJustBeforeLeaving()
    {
        enterHub();
        tap("settingsAlarmButton");
        pickRow(hub->findChild<AlarmSettings*>()->findChild<TextureButton*>(QStringLiteral("repeatEveryButton")), 0);
        leaveHub();
        QCOMPARE(stored("AlarmRemindEveryTimes").toList().value(0).toInt(), 60);
    }

    // The menu entry names the action, so it is the opposite of the state: with the services on
    // and a Yes, "after" is false and the entry reads "Enable background services". Dismissing the
    // question counts as No.
    void shouldAskBeforeSwitchingTheBackgroundServices_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("after");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("asked");
        QTest::newRow("no") << true << int(QMessageBox::No) << true << "Disable background services" << "enabled";
        QTest::newRow("dismissed") << true << int(QMessageBox::NoButton) << true << "Disable background services"
                                   << "enabled";
        QTest::newRow("yes while enabled") << true << int(QMessageBox::Yes) << false << "Enable background services"
                                           << "enabled";
        QTest::newRow("yes while disabled") << false << int(QMessageBox::Yes) << true
                                            << "Disable background services" << "disabled";
    }

    void shouldAskBeforeSwitchingTheBackgroundServices()
    {
        QFETCH(bool, enabled);
        QFETCH(int, answer);
        QFETCH(bool, after);
        QFETCH(QString, menu);
        QFETCH(QString, asked);
        config->enableDaemon = enabled;
        // Saved before the hub opens, so that the file and the configuration agree and a later
        // difference can only come from the hub.
        config->save();
        enterHub();
        answerWith(QMessageBox::StandardButton(answer));
        serviceAction()->trigger();
        // value(0) gives an empty request when nothing was asked, so the title check fails instead
        // of the program crashing.
        const Dialogs::Request question = Dialogs::requests().value(0);
        QCOMPARE(question.title, QStringLiteral("Tavix background services"));
        QVERIFY(question.text.contains(QStringLiteral("These services are currently %1.").arg(asked)));
        QVERIFY(question.text.contains(QStringLiteral("a background service program")));
        // It says what a Yes does and when: the service follows the file, written as the
        // hub is left, and Tavix starts it when it is turned on.
        QVERIFY2(question.text.endsWith(asked == QLatin1String("enabled")
                                            ? QStringLiteral("\nThe service stops when you leave the settings; "
                                                             "alarms then stay silent.")
                                            : QStringLiteral("\nThe service starts when you leave the settings.")),
                 qPrintable(question.text));
        // The whole question fits on the screen, over the hub.
        std::unique_ptr<QMessageBox> box = Dialogs::newMessageBox(hub, question);
        // The question itself was answered by the test's answerer. This box is built from the
        // recorded request to measure and picture it.
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QWidget* screen = hubWindow()->topLevelWidget();
        QVERIFY2(box->height() <= screen->height(), qPrintable(QString::number(box->height())));
        QVERIFY(Screenshots::saveOver(box.get(), screen, QStringLiteral("MessageBox-services-%1.png").arg(asked)));
        box.reset();
        QCOMPARE(config->enableDaemon, after);
        QCOMPARE(serviceAction()->text(), menu);
        // Nothing is written while the hub is open: the service and the launcher go by the
        // file, and the change takes effect once the hub has saved it.
        QCOMPARE(stored("EnableDaemon").toBool(), enabled);
        leaveHub();
        QCOMPARE(stored("EnableDaemon").toBool(), after);
    }

    void shouldBuildItsMenuOnce()
    {
        enterHub();
        leaveHub();
        enterHub();
        // The hub lives through both visits, so building the menu on each showing would leave two
        // menu bars here.
        QCOMPARE(hub->findChildren<QMenuBar*>().size(), 1);
        const QList<QAction*> entries = hub->findChild<QMenuBar*>()->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0)->text(), QStringLiteral("Disable background services"));
        QCOMPARE(entries.at(1)->text(), QStringLiteral("Help"));
        QCOMPARE(hub->property("HelpOverlayQmlFile").toUrl(),
                 QUrl(QStringLiteral("qrc:/guide/screens/todo_manager_settings-lite.qml")));
    }

    // Each text is first overwritten with "x". Those that the language change sets again come back
    // in English, while the menu entry must keep its "x".
    void shouldRetranslateTheTitleAndCaptionsOnly()
    {
        enterHub();
        const char* buttons[] = {"settingsAlarmButton", "backgroundSettingsButton", "settingsOtherButton",
                                 "settingsFieldtypeButton"};
        for (const char* name : buttons)
            hub->findChild<IconButton*>(QString::fromLatin1(name))->setText(QStringLiteral("x"));
        hub->setWindowTitle(QStringLiteral("x"));
        serviceAction()->setText(QStringLiteral("x"));
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers at once and to the hub alone, so no translator has to be installed.
        QApplication::sendEvent(hub, &change);
        QCOMPARE(hub->windowTitle(), QStringLiteral("Tavix Settings"));
        QStringList captions;
        for (const char* name : buttons)
            captions << hub->findChild<IconButton*>(QString::fromLatin1(name))->text();
        QCOMPARE(captions, QStringList({"Alarms", "Themes", "Regional", "Actions"}));
        QCOMPARE(serviceAction()->text(), QStringLiteral("x"));
    }

    void shouldPaintTheDefaultBackgroundWithoutAPicture_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("none configured") << QString();
        QTest::newRow("missing file") << QStringLiteral("/nowhere/beach.png");
    }

    void shouldPaintTheDefaultBackgroundWithoutAPicture()
    {
        QFETCH(QString, path);
        config->setBackgroundImagePath(path);
        enterHub();
        const QImage shot = hub->grab().toImage();
        const QImage expected = QImage(QStringLiteral(":/Theme/DefaultBackground")).scaled(hub->size());
        // Without this check a missing resource would give an empty picture and nothing meaningful
        // to compare with.
        QVERIFY(!expected.isNull());
        // Two points near the edges, at the left side and in the lower right corner, are sampled
        // instead of the whole picture, since the hub draws its buttons on top of it.
        for (const QPoint& at : {QPoint(3, hub->height() / 2), QPoint(hub->width() - 4, hub->height() - 4)}) {
            // Colours may differ by up to 7 in each channel, which leaves room for differences in
            // scaling: 120 against 127 passes, 120 against 128 fails.
            const QColor seen = shot.pixelColor(at);
            const QColor wanted = expected.pixelColor(at);
            QVERIFY2(qAbs(seen.red() - wanted.red()) < 8 && qAbs(seen.green() - wanted.green()) < 8
                         && qAbs(seen.blue() - wanted.blue()) < 8,
                     qPrintable(seen.name() + " != " + wanted.name()));
        }
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it for its
// slots to be found.
QTEST_MAIN(TavixSettingsTest)
#include "tavixsettingstest.moc"
