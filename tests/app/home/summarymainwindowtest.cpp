// The home window's life: start-up order, the start-up warnings, and every way out.
#include "FakeDBusService.h"
#include "HomeFixture.h"
#include "LocalService.h"
#include "LogCapture.h"
#include "Query.h"
#include "StoreLocker.h"

#include <QAction>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSplashScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

using namespace HomeFixture;

namespace {

// The notes of the tasks in the store file, read with SQL, not through a pool.
QStringList storedNotes()
{
    QStringList notes;
    {
        // A connection name of its own keeps this reader apart from the connections of the program
        // under test.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(Tavix::Paths::databaseFile());
        // If the file cannot be opened the list stays empty, and the caller's search for a note
        // then fails.
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT note FROM TODO_PROJECT ORDER BY todo_id"), db);
            while (query.next())
                notes << query.value(0).toString();
        }
    }
    // The connection may only be removed once the database and query objects are gone, which is
    // why they live in the block above; otherwise Qt warns that it is still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return notes;
}

// An edit made in the running program and not written yet.
void makePendingEdit(const QString& note)
{
    // The note is set in memory only. Finding it in the file later proves that the way out wrote
    // it.
    Tavix::StoreLocker locker;
    Tavix::Pool::instance()->newTodo()->note = note;
}

// The names of the window's timers that are set off later (the running clock's wake-ups).
QStringList activeTimers(QWidget* window)
{
    // Each entry holds the timer's name and interval, so a failed comparison with the empty list
    // tells which timer was running.
    QStringList names;
    for (QTimer* timer : window->findChildren<QTimer*>()) {
        if (timer->isActive())
            names << timer->objectName() + QLatin1Char('/') + QString::number(timer->interval());
    }
    return names;
}

const char* const FirstStartText =
    "Tavix's notification and alarm services need to run a background service program at the device's "
    "startup. Do you want to enable the background services? \nYou can change this later in the top bar "
    "of the Settings menu";

} // namespace

// Each test builds its own home window on freshly reset user data, and the window's constructor
// starts the store. Tests that need stored tasks must therefore fill the store first.
class SummaryMainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        resetUserData();
        answerDialogs();
    }

    void cleanup()
    {
        Tavix::Clock::setFixed(QDateTime());
        Dialogs::setAnswerer({});
        // Some tests end with the pool already deleted. The check keeps instance() from being
        // called when there is nothing to delete.
        if (Tavix::Pool::exists())
            delete Tavix::Pool::instance();
    }

    void shouldLoadTheStoreInTheConstructorAndCountAfterTheLoop()
    {
        fillStore([](Tavix::Pool* pool) {
            addTask(pool, "Buy milk");
            addTask(pool, "Call the plumber");
            // The only task with a date, and it is now, so the home has to count 3 things and 1
            // for today.
            addTask(pool, "Water the plants", Tavix::Clock::currentDateTime());
        });
        LogCapture log;
        SummaryMainWindow home;
        QVERIFY(home.storeStarted());
        // The store loaded and the preview and alarm queries started before the constructor
        // returned.
        QVERIFY(Tavix::Pool::instance()->started);
        QCOMPARE(Tavix::Pool::instance()->queries->size(), 2);
        // -1 stands for "not counted yet" and differs from 0, a finished count without tasks.
        QCOMPARE(button(&home, "thingsButton")->number(), -1);
        QVERIFY(!log.contains("Home shown with"));

        home.show();
        QVERIFY(waitForCounts(&home));
        QCOMPARE(button(&home, "thingsButton")->number(), 3);
        QCOMPARE(button(&home, "todayButton")->number(), 1);
        QTRY_COMPARE(log.count("Home shown with 3 things, 1 today"), 1);
        // The previews and the strip keep what they show: the queries that listed every task
        // are gone.
        QCOMPARE(Tavix::Pool::instance()->queries->size(), 0);
        // The log line belongs to the first complete showing, so painting again must not add a
        // second one.
        home.repaint();
        QCOMPARE(log.count("Home shown with"), 1);
    }

    void shouldStartListeningAndSaveTheSettings()
    {
        const QString settingsFile = QSettings("Dravmoor", "Tavix").fileName();
        // The removal has to succeed, so the file was there before. When it exists again below,
        // the start wrote it.
        QVERIFY(QFile::remove(settingsFile));
        SummaryMainWindow home;
        // No event loop has run yet, so the service must be listening by the time the constructor
        // returns.
        QVERIFY(LocalService::instance()->isRunning());
        QCOMPARE(LocalService::instance()->serviceName(), QString("TavixLocalService"));
        // Every start writes the settings back.
        QVERIFY(QFile::exists(settingsFile));
    }

    void shouldShowQueuedWarningsInOrderBeforeTheFirstStartQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("daemonEnabled");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << int(QMessageBox::No) << false;
    }

    void shouldShowQueuedWarningsInOrderBeforeTheFirstStartQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, daemonEnabled);
        // Marks the user data as that of a first start, which brings up the question about
        // background services.
        resetUserData(true);
        answerDialogs(QMessageBox::StandardButton(answer));
        SummaryMainWindow home;
        home.bannerAdWarning("Banner service unreachable");
        home.bannerAdWarning("Banner account expired");
        // The menu bar stays disabled until the start-up warnings have been through.
        QVERIFY(!home.menuBar()->isEnabled());

        home.launchWarnings();

        const QList<Dialogs::Request> asked = Dialogs::requests();
        // Two queued warnings and the question, in that order: the warnings are asked at positions
        // 0 and 1, the question at 2.
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked.at(0).kind, Dialogs::Warning);
        QCOMPARE(asked.at(0).title, QString("Warning!"));
        QCOMPARE(asked.at(0).text, QString("Banner service unreachable"));
        QCOMPARE(asked.at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(asked.at(1).text, QString("Banner account expired"));
        QCOMPARE(asked.at(2).kind, Dialogs::Question);
        QCOMPARE(asked.at(2).title, QString("Tavix background services"));
        QCOMPARE(asked.at(2).text, QString(FirstStartText));
        QCOMPARE(asked.at(2).buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(home.menuBar()->isEnabled());

        // Loaded into a new object, so the check covers what was saved and not what the window
        // holds in memory. firstStart is false after either answer, so a "no" also counts as
        // answered.
        Config stored;
        stored.load();
        QCOMPARE(stored.enableDaemon, daemonEnabled);
        QCOMPARE(stored.firstStart, false);

        // Later warnings come at the next tick, without the question.
        answerDialogs();
        // answerDialogs() has started a new record of requests, so the single entry expected below
        // is this warning alone.
        home.bannerAdWarning("Banner quota reached");
        home.launchWarnings();
        QCOMPARE(Dialogs::requests().size(), 1);
        QCOMPARE(Dialogs::requests().at(0).text, QString("Banner quota reached"));
    }

    void shouldHideTheSplashBeforeAskingAndSurviveItsEnd()
    {
        resetUserData(true);
        SummaryMainWindow home;
        auto* splash = new QSplashScreen(QPixmap(200, 100));
        splash->show();
        home.setSplashScreen(splash);
        // Starts as true so that the test fails if nothing is asked at all.
        bool splashVisibleWhenAsked = true;
        // The answerer runs at the moment a box would open, which makes it the right place to look
        // at the splash.
        Dialogs::setAnswerer([&](const Dialogs::Request&) {
            splashVisibleWhenAsked = splash->isVisible();
            return QVariant(int(QMessageBox::Yes));
        });
        home.launchWarnings();
        QVERIFY(!splashVisibleWhenAsked);

        // main may destroy the splash at any time; later warnings do without it.
        delete splash;
        home.bannerAdWarning("Banner service unreachable");
        home.launchWarnings();
        // One request is the first-start question from the earlier run, the other the new warning.
        QCOMPARE(Dialogs::requests().size(), 2);
        QCOMPARE(Dialogs::requests().last().text, QString("Banner service unreachable"));
    }

    // A banner warning shows at the warning tick after it came, on the clock; a window with
    // none waiting sets no timer off.
    void shouldShowABannerWarningAtTheNextTickOnTheClock_data()
    {
        // Both columns count seconds from the start at 9:00, with ticks every 300. A warning that
        // comes at 10 is due at 300. One that comes exactly on the tick at 300 waits for 600. One
        // stamped 60 seconds before the start is still due at 300.
        QTest::addColumn<int>("cameAfterSecs");
        QTest::addColumn<int>("dueAfterSecs");
        QTest::newRow("first tick") << 10 << 300;
        QTest::newRow("second tick") << 300 << 600;
        QTest::newRow("clock set back before the start") << -60 << 300;
    }

    void shouldShowABannerWarningAtTheNextTickOnTheClock()
    {
        QFETCH(int, cameAfterSecs);
        QFETCH(int, dueAfterSecs);
        const QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
        // The clock is fixed before the window exists, because the ticks are counted from its
        // start.
        Tavix::Clock::setFixed(start);
        SummaryMainWindow home;
        home.show();
        QVERIFY(waitForCounts(&home));
        // The start-up run of the warnings, a few seconds after the start, has shown nothing.
        QTRY_VERIFY_WITH_TIMEOUT(home.menuBar()->isEnabled(), 15000);
        QVERIFY(Dialogs::requests().isEmpty());
        QCOMPARE(activeTimers(&home), QStringList());

        Tavix::Clock::setFixed(start.addSecs(cameAfterSecs));
        home.bannerAdWarning("Banner service unreachable");
        // One second short of the tick, for example 299, nothing may show yet.
        Tavix::Clock::setFixed(start.addSecs(dueAfterSecs - 1));
        QCoreApplication::processEvents();
        QVERIFY(Dialogs::requests().isEmpty());

        Tavix::Clock::setFixed(start.addSecs(dueAfterSecs));
        // Only the clock is moved here; the window has to notice the change and show the box
        // without a call from the test.
        QTRY_COMPARE(Dialogs::requests().size(), 1);
        QCOMPARE(Dialogs::requests().at(0).title, QString("Warning!"));
        QCOMPARE(Dialogs::requests().at(0).text, QString("Banner service unreachable"));
        QCOMPARE(activeTimers(&home), QStringList());
    }

    void shouldShowABannerWarningThatCameDuringABoxOnceItsTickPassed()
    {
        const QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
        Tavix::Clock::setFixed(start);
        SummaryMainWindow home;
        QTRY_VERIFY_WITH_TIMEOUT(home.menuBar()->isEnabled(), 15000);
        Dialogs::setAnswerer([&](const Dialogs::Request& request) {
            // Only the first box queues another warning; without this condition the second box
            // would queue one too.
            if (request.text == "Banner service unreachable") {
                // The box's own loop runs on past the tick of the warning that came meanwhile.
                home.bannerAdWarning("Banner account expired");
                Tavix::Clock::setFixed(start.addSecs(600));
                // Runs the event loop while the first box still counts as open. The second warning
                // came at 300 and is due at 600, so its tick passes in here and must not be lost.
                QTest::qWait(100);
            }
            return QVariant(int(QMessageBox::Ok));
        });
        home.bannerAdWarning("Banner service unreachable");
        Tavix::Clock::setFixed(start.addSecs(300));
        QTRY_COMPARE(Dialogs::requests().size(), 2);
        QCOMPARE(Dialogs::requests().at(1).text, QString("Banner account expired"));
    }

    void shouldShowTheOfflineNoticeAtMostOnce_data()
    {
        QTest::addColumn<bool>("offlineBeforeFirstRun");
        QTest::addColumn<int>("notices");
        QTest::newRow("offline at start") << true << 1;
        QTest::newRow("offline later") << false << 0;
    }

    void shouldShowTheOfflineNoticeAtMostOnce()
    {
        QFETCH(bool, offlineBeforeFirstRun);
        QFETCH(int, notices);
        // The notice belongs to the first run of the warnings. Reported before it, being offline
        // shows one notice and the repeat below adds none; reported only after it, none appears.
        SummaryMainWindow home;
        if (offlineBeforeFirstRun)
            home.offlineMode();
        home.launchWarnings();
        home.offlineMode();
        home.launchWarnings();
        int shown = 0;
        for (const Dialogs::Request& request : Dialogs::requests()) {
            // Picked out by title, so other boxes would not disturb the count.
            if (request.title == "Offline mode") {
                ++shown;
                QCOMPARE(request.kind, Dialogs::Warning);
                QCOMPARE(request.text,
                         QString("You are currently using the free (banner ad) version of Tavix, which needs a "
                                 "working Internet connection to show advertisements properly. \nPlease connect "
                                 "your device to the Internet."));
            }
        }
        QCOMPARE(shown, notices);
    }

    void shouldWriteTheStoreAndCloseOnEveryWayOut_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("menu Exit") << "exit";
        QTest::newRow("close button") << "close";
        QTest::newRow("close while a query runs") << "query";
        QTest::newRow("SHUTDOWN while hidden") << "command";
    }

    void shouldWriteTheStoreAndCloseOnEveryWayOut()
    {
        QFETCH(QString, way);
        QScopedPointer<FakeDBusService> notes(FakeDBusService::notifications());
        QVERIFY(notes->start());
        fillStore([](Tavix::Pool* pool) {
            // Enough tasks that the query started by updatePreviews() is likely to be still
            // running when the window is closed.
            for (int i = 0; i < 2000; ++i)
                addTask(pool, QString("Task %1").arg(i));
        });
        auto* home = new SummaryMainWindow;
        home->show();
        QVERIFY(waitForCounts(home));
        // Made after the counts are in, so the edit is still unsaved when the way out begins.
        makePendingEdit("Pending edit");
        QSignalSpy closed(home, &SummaryMainWindow::closed);
        LogCapture log;

        if (way == "exit") {
            home->findChild<QAction*>("actionExit")->trigger();
        } else if (way == "close") {
            home->close();
        } else if (way == "query") {
            // Starts the preview query again, and close() follows without a return to the event
            // loop.
            home->updatePreviews();
            home->close();
        } else {
            home->hide();
            home->shutdownCommand();
        }
        // The window stays until the store is gone.
        QCOMPARE(closed.count(), 0);
        // The service stops at once, while writing the store goes on in the event loop until
        // closed is sent.
        QVERIFY(!LocalService::instance()->isRunning());
        QVERIFY(closed.wait());
        // By the time closed arrives the pool is deleted, so the file can be read without it.
        QVERIFY(!Tavix::Pool::exists());
        QCOMPARE(log.count("Shutting down..."), 1);
        QVERIFY(notes->waitForCalls(1));
        QCOMPARE(notes->calls().first().arguments, QStringList{"Shutting down. Please wait..."});
        QVERIFY(storedNotes().contains("Pending edit"));
        // The window does not delete itself after closed; the test still owns it.
        delete home;
    }

    void shouldWriteTheStoreAndEndTheLoopOnASignal()
    {
        SummaryMainWindow home;
        home.show();
        QVERIFY(waitForCounts(&home));
        makePendingEdit("Written on SIGTERM");
        LogCapture log;
        QEventLoop loop;
        // Queued so that shutdown() runs inside loop.exec(). Called before it, the request to quit
        // would find no running loop to end.
        QTimer::singleShot(0, &home, [&home]() { home.shutdown(15); });
        QCOMPARE(loop.exec(), 0);
        QVERIFY(log.contains("WARNING") && log.contains("Received signal: 15"));
        QVERIFY(!LocalService::instance()->isRunning());
        // Read as soon as the loop has ended, so the edit must have been written before the loop
        // was told to stop.
        QVERIFY(storedNotes().contains("Written on SIGTERM"));
    }
};

QTEST_MAIN(SummaryMainWindowTest)
#include "summarymainwindowtest.moc"
