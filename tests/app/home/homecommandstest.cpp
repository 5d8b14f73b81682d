// What the home window does with the commands that reach it over the real local socket.
#include "HomeFixture.h"
#include "LocalService.h"
#include "LogCapture.h"
#include "NativeWindow.h"
#include "StoreLocker.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>

using namespace HomeFixture;

namespace {

// Connects as the launcher and the service do, writes one message and hangs up.
bool sendMessage(const QByteArray& message)
{
    const QString path = Tavix::Paths::socketPath(QStringLiteral("TavixLocalService"));
    QLocalSocket socket;
    socket.connectToServer(QFileInfo::exists(path) ? path : QStringLiteral("TavixLocalService"));
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(message);
    if (!socket.waitForBytesWritten(2000))
        return false;
    socket.disconnectFromServer();
    return true;
}

// Sends the message, then a command that always acts, and waits for that one: by then
// the message has been handled.
bool sendAndSettle(const QByteArray& message)
{
    QSignalSpy fence(LocalService::instance(), &LocalService::startTaskInstancingCommand);
    return sendMessage(message) && sendMessage("START_TASK_INSTANCING\r\n") && fence.wait(5000);
}

void addTaskToRunningStore(const QString& note)
{
    Tavix::StoreLocker locker;
    Tavix::Pool::instance()->newTodo()->note = note;
}

} // namespace

class HomeCommandsTest : public QObject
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
        Dialogs::setAnswerer({});
        if (Tavix::Pool::exists())
            delete Tavix::Pool::instance();
    }

    void shouldObeyWindowCommandsOnlyInTheRightState_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("visibleBefore");
        QTest::addColumn<bool>("visibleAfter");
        QTest::addColumn<bool>("shuttingDown");

        QTest::newRow("show while hidden") << QByteArray("SHOW_MAIN_WINDOW") << false << true << false;
        QTest::newRow("show with line end") << QByteArray("SHOW_MAIN_WINDOW\r\n") << false << true << false;
        QTest::newRow("show while visible") << QByteArray("SHOW_MAIN_WINDOW") << true << true << false;
        QTest::newRow("shutdown while visible") << QByteArray("SHUTDOWN") << true << true << false;
        QTest::newRow("shutdown in lower case") << QByteArray("shutdown") << false << false << false;
        QTest::newRow("only the first line counts")
            << QByteArray("SHOW_MAIN_WINDOW\r\nSHUTDOWN\r\n") << false << true << false;
        QTest::newRow("contact page is not known")
            << QByteArray("OPEN_PAGE_QCONTACTLOCALID:17\r\n") << false << false << false;
        QTest::newRow("shutdown while hidden") << QByteArray("SHUTDOWN") << false << false << true;
    }

    void shouldObeyWindowCommandsOnlyInTheRightState()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, visibleBefore);
        QFETCH(bool, visibleAfter);
        QFETCH(bool, shuttingDown);

        auto* home = new SummaryMainWindow;
        home->connectLocalService(LocalService::instance());
        if (visibleBefore)
            home->show();
        QVERIFY(waitForCounts(home));
        QSignalSpy closed(home, &SummaryMainWindow::closed);
        LogCapture log;

        if (shuttingDown) {
            // The server stops with the shutdown, so no later command can follow.
            QVERIFY(sendMessage(message));
            QVERIFY(closed.wait());
        } else {
            QVERIFY(sendAndSettle(message));
            QCOMPARE(closed.count(), 0);
        }
        QCOMPARE(home->isVisible(), visibleAfter);
        QCOMPARE(log.contains("Shutting down..."), shuttingDown);
        delete home;
    }

    void shouldBringAMinimisedHomeBackActive()
    {
        SummaryMainWindow home;
        home.connectLocalService(LocalService::instance());
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        home.showMinimized();
        QTRY_VERIFY(home.isMinimized());

        QVERIFY(sendAndSettle("SHOW_MAIN_WINDOW"));
        QTRY_VERIFY(!home.isMinimized());
        QVERIFY(home.isVisible());
        QTRY_VERIFY(home.isActiveWindow());
    }

    void shouldBringTheScreenOnTopToTheFront()
    {
        auto* home = new SummaryMainWindow;
        home->connectLocalService(LocalService::instance());
        auto* window = new NativeWindow<SummaryMainWindow>(home, nullptr);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(home));
        auto* page = new NativeWindow<QWidget>(window);
        page->show();
        QWidget* pageWidget = page->topLevelWidget()->window();
        QVERIFY(QTest::qWaitForWindowExposed(pageWidget));
        QCOMPARE(Window::currentWindow(), page);
        pageWidget->showMinimized();
        home->activateWindow();
        QTRY_VERIFY(!pageWidget->isActiveWindow());

        QVERIFY(sendAndSettle("SHOW_MAIN_WINDOW"));
        QTRY_VERIFY(pageWidget->isActiveWindow());
        QVERIFY(!pageWidget->isMinimized());
        delete window;
    }

    void shouldRefreshTheCountsAfterStoreCommands_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("alarm update") << QByteArray("UPDATE_TODO_ALARM 1 1 1 0 900\r\n");
        QTest::newRow("task instancing") << QByteArray("START_TASK_INSTANCING\r\n");
    }

    void shouldRefreshTheCountsAfterStoreCommands()
    {
        QFETCH(QByteArray, message);
        fillStore([](Tavix::Pool* pool) {
            Tavix::Todo* task = addTask(pool, "Ring at nine");
            Tavix::Alarm* alarm = pool->newAlarm();
            task->addAlarm(alarm);
        });
        SummaryMainWindow home;
        home.connectLocalService(LocalService::instance());
        home.show();
        QVERIFY(waitForCounts(&home));
        QCOMPARE(button(&home, "thingsButton")->number(), 1);
        // A task the tiles do not know of yet: only a refresh counts it.
        addTaskToRunningStore("Added elsewhere");

        QVERIFY(sendMessage(message));
        QTRY_COMPARE(button(&home, "thingsButton")->number(), 2);
    }
};

QTEST_MAIN(HomeCommandsTest)
#include "homecommandstest.moc"
