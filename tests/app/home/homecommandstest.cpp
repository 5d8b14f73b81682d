// What the home window does with the commands that reach it over the real local socket.
#include "Field.h"
#include "HomeFixture.h"
#include "LocalService.h"
#include "LogCapture.h"
#include "NativeWindow.h"
#include "Query.h"
#include "StoreLocker.h"
#include "TodoView.h"
#include "TodoViewDataset.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>

using namespace HomeFixture;

namespace {

// Connects as the launcher and the service do, writes one message and hangs up.
bool sendMessage(const QByteArray& message)
{
    // The socket is addressed by its full path where that file exists, otherwise by its plain
    // name.
    const QString path = Tavix::Paths::socketPath(QStringLiteral("TavixLocalService"));
    QLocalSocket socket;
    socket.connectToServer(QFileInfo::exists(path) ? path : QStringLiteral("TavixLocalService"));
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(message);
    // Nothing here returns to an event loop, so the bytes are pushed out with a blocking wait
    // before the connection is closed.
    if (!socket.waitForBytesWritten(2000))
        return false;
    socket.disconnectFromServer();
    return true;
}

// Sends the message, then a command that always acts, and waits for that one: by then
// the message has been handled.
bool sendAndSettle(const QByteArray& message)
{
    // wait() needs the signal to arrive while it runs. That works because sendMessage() uses
    // blocking socket waits and runs no event loop, so the signal is not used up before the wait
    // begins.
    QSignalSpy fence(LocalService::instance(), &LocalService::startTaskInstancingCommand);
    return sendMessage(message) && sendMessage("START_TASK_INSTANCING\r\n") && fence.wait(5000);
}

void addTaskToRunningStore(const QString& note)
{
    // The lock lasts until the function returns, so the task is created and gets its note under
    // one lock.
    Tavix::StoreLocker locker;
    Tavix::Pool::instance()->newTodo()->note = note;
}

} // namespace

// Each test connects a home window to the LocalService singleton, writes raw command bytes through
// a client socket and then looks at the window, the log or the counts. sendAndSettle() is for
// commands after which the service goes on running, which also makes it possible to check that
// nothing happened. A shutdown, or a test that waits for a visible result anyway, uses plain
// sendMessage().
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

    // The state before the command decides the outcome: SHUTDOWN ends a hidden home but leaves a
    // visible one open, while SHOW_MAIN_WINDOW leaves the window visible in both cases.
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
        // Command names are case sensitive, so this one changes nothing.
        QTest::newRow("shutdown in lower case") << QByteArray("shutdown") << false << false << false;
        QTest::newRow("only the first line counts")
            << QByteArray("SHOW_MAIN_WINDOW\r\nSHUTDOWN\r\n") << false << true << false;
        QTest::newRow("a caller's tasks bring Tavix up")
            << QByteArray("OPEN_PAGE_QCONTACTLOCALID:17\r\n") << false << true << false;
        // With nothing after the colon there is no contact to look up, and the hidden window stays
        // hidden.
        QTest::newRow("contact page without an id")
            << QByteArray("OPEN_PAGE_QCONTACTLOCALID:\r\n") << false << false << false;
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
        // The spy must exist before the message goes out, or a quick close would be missed.
        QSignalSpy closed(home, &SummaryMainWindow::closed);
        LogCapture log;

        if (shuttingDown) {
            // The server stops with the shutdown, so no later command can follow.
            QVERIFY(sendMessage(message));
            QVERIFY(closed.wait());
        } else {
            // Once this returns the message has been handled, so the zero below means it was
            // ignored, not that it is still on its way.
            QVERIFY(sendAndSettle(message));
            QCOMPARE(closed.count(), 0);
        }
        QCOMPARE(home->isVisible(), visibleAfter);
        // Checked in both directions: the line must appear on a shutdown and must be absent in the
        // other rows.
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
        // The window system minimises in its own time. Sending the command earlier could test a
        // window that was never minimised.
        QTRY_VERIFY(home.isMinimized());

        QVERIFY(sendAndSettle("SHOW_MAIN_WINDOW"));
        QTRY_VERIFY(!home.isMinimized());
        // Qt also calls a minimised window visible, so this says little without the check before
        // it.
        QVERIFY(home.isVisible());
        QTRY_VERIFY(home.isActiveWindow());
    }

    void shouldBringTheScreenOnTopToTheFront()
    {
        auto* home = new SummaryMainWindow;
        home->connectLocalService(LocalService::instance());
        // The home is wrapped in a native window so that a second one can be stacked on it; the
        // page below takes this window as its parent.
        auto* window = new NativeWindow<SummaryMainWindow>(home, nullptr);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(home));
        auto* page = new NativeWindow<QWidget>(window);
        page->show();
        QWidget* pageWidget = page->topLevelWidget()->window();
        QVERIFY(QTest::qWaitForWindowExposed(pageWidget));
        QCOMPARE(Window::currentWindow(), page);
        // Now the page is still the current window but is minimised, and the home is the active
        // one. The command must raise the page, not the home that receives it.
        pageWidget->showMinimized();
        home->activateWindow();
        QTRY_VERIFY(!pageWidget->isActiveWindow());

        QVERIFY(sendAndSettle("SHOW_MAIN_WINDOW"));
        QTRY_VERIFY(pageWidget->isActiveWindow());
        QVERIFY(!pageWidget->isMinimized());
        delete window;
    }

    void shouldOpenTheCallersOpenTasksAfterACall()
    {
        fillStore([](Tavix::Pool* pool) {
            // Ties a task to a contact through a field whose contact_id holds the same text that
            // the command carries after OPEN_PAGE_.
            const auto link = [pool](Tavix::Todo* task, const QString& contact) {
                Tavix::Field* field = pool->newField();
                field->setFieldType(pool->fieldTypeById(1));
                field->value = QStringLiteral("Anna Berg");
                field->contact_id = contact;
                task->addField(field);
            };
            // One task should be listed. The others each miss for one reason: done, linked to
            // contact 4 instead of 17, or without a contact.
            link(addTask(pool, "Ask Anna about the concert tickets"), "QCONTACTLOCALID:17");
            Tavix::Todo* done = addTask(pool, "Thank Anna for the book");
            done->is_done = true;
            link(done, "QCONTACTLOCALID:17");
            link(addTask(pool, "Return the drill to Ben"), "QCONTACTLOCALID:4");
            addTask(pool, "Buy bread");
        });
        SummaryMainWindow home;
        home.connectLocalService(LocalService::instance());
        QVERIFY(waitForCounts(&home));
        LogCapture log;
        QVERIFY(sendAndSettle("OPEN_PAGE_QCONTACTLOCALID:17\r\n"));
        QVERIFY(log.contains("Applied the command \"OPEN_PAGE_QCONTACTLOCALID:17\""));
        TodoView* list = nullptr;
        // The list is searched among all widgets of the application, as the test holds no pointer
        // to it. On success the captured pointer is left on the visible list for the checks that
        // follow.
        const auto findList = [&list] {
            for (QWidget* widget : QApplication::allWidgets()) {
                if ((list = qobject_cast<TodoView*>(widget)) && list->isVisible())
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(findList());
        QVERIFY2(list->windowTitle().startsWith("Caller's tasks"), qPrintable(list->windowTitle()));
        QCOMPARE(list->dataset(), int(TodoViewDataset::Custom));
        // The query may fill after the list has appeared, so the size is polled before first() is
        // called, which needs a non-empty list.
        QTRY_COMPARE(list->query()->results->size(), 1);
        QCOMPARE(list->query()->results->first()->note, QString("Ask Anna about the concert tickets"));
        // The test never shows the home itself, so the command must have done it.
        QVERIFY(home.isVisible());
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
        // This baseline proves that the tile had counted before the second task was added; without
        // it a late first count could pass for a refresh.
        QCOMPARE(button(&home, "thingsButton")->number(), 1);
        // A task the tiles do not know of yet: only a refresh counts it.
        addTaskToRunningStore("Added elsewhere");

        QVERIFY(sendMessage(message));
        // Polling for the new number replaces sendAndSettle() here. Its extra
        // START_TASK_INSTANCING would refresh the counts by itself and hide a failure of the alarm
        // row.
        QTRY_COMPARE(button(&home, "thingsButton")->number(), 2);
    }
};

QTEST_MAIN(HomeCommandsTest)
#include "homecommandstest.moc"
