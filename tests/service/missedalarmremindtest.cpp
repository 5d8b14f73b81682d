// A missed alarm given "Remind every" in the alarm editor: the service, which let it pass
// while it was off, rings it that interval from the change, and again after each "Later",
// as a snooze.
#include "AlarmChecker.h"
#include "AlarmForm.h"
#include "AlarmWindowProcess.h"
#include "Clock.h"
#include "FakeDBusService.h"
#include "FormViewFixture.h"
#include "Paths.h"
#include "XDriver.h"
#include "XServer.h"

#include <QScopeGuard>

using namespace FormViewFixture;

namespace {

// The task started at 10:19; its alarm was due at 10:04, while the service was off.
const QDateTime Now(QDate(2026, 12, 16), QTime(10, 30), Qt::UTC);
const QDateTime Start(QDate(2026, 12, 16), QTime(10, 19), Qt::UTC);

// The longest wait for the window's program to show or go, on a loaded machine.
const int ProgramMs = 60000;
// The middles of the window's Later and Done buttons.
const QPoint LaterButton(145, 250);
const QPoint DoneButton(655, 250);

// A pass of the service at the instant; whether it shows the alarm then.
bool ringsAt(AlarmChecker& checker, AlarmWindowProcess& window, const QDateTime& instant)
{
    Tavix::Clock::setFixed(instant);
    QMetaObject::invokeMethod(&checker, "connected_cb");
    return window.isShowing();
}

} // namespace

class MissedAlarmRemindTest : public QObject
{
    Q_OBJECT

private:
    FakeDBusService* mce = nullptr;

private slots:
    void initTestCase()
    {
        Tavix::Clock::setFixed(Now);
        prepareProgram();
        pool();
        home();
        answerWith(QMessageBox::No);
        mce = new FakeDBusService(FakeDBusService::Bus::System, "com.nokia.mce", "/com/nokia/mce/request", this);
        QVERIFY(mce->start());
    }

    void cleanupTestCase() { Tavix::Clock::setFixed(QDateTime()); }

    void shouldRingAMissedAlarmAtTheRemindIntervalChosen_data()
    {
        QTest::addColumn<int>("remindRow");
        QTest::addColumn<int>("seconds");
        QTest::newRow("1 minute") << 1 << 60;
        QTest::newRow("10 minutes") << 3 << 600;
    }

    void shouldRingAMissedAlarmAtTheRemindIntervalChosen()
    {
        QFETCH(int, remindRow);
        QFETCH(int, seconds);
        Tavix::Clock::setFixed(Now);
        Task task;
        task.start = Start;
        Tavix::Todo* todo = store(task);
        addAlarm(todo, 900);

        // The service starts after the alarm's time: the first pass finds it missed.
        QFile::remove(Tavix::Paths::daemonStateFile());
        // Wired as the service wires them: the window is the program the service runs,
        // here on a private X server where the user's taps reach it.
        XServer xvfb;
        const QString display = xvfb.start();
        QVERIFY(!display.isEmpty());
        const XDriver x(display);
        qputenv("DISPLAY", display.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        const auto offscreen = qScopeGuard([] { qputenv("QT_QPA_PLATFORM", "offscreen"); });
        AlarmChecker checker;
        AlarmWindowProcess window;
        QObject::connect(&checker, &AlarmChecker::openAlarm, &window, &AlarmWindowProcess::alarmSignalReceived);
        QObject::connect(&window, &AlarmWindowProcess::updateRequired, &checker, &AlarmChecker::updateTodoAlarm);
        QObject::connect(&window, &AlarmWindowProcess::nextAlarm, &checker, &AlarmChecker::nextActiveAlarm);
        QVERIFY(!ringsAt(checker, window, Now));

        // Edit Alarm on it, "Remind every" picked, and back.
        AlarmForm* form = AlarmForm::instance();
        form->reset();
        form->setTodo(todo, -1);
        form->setSnoozeTime(remindRow);
        form->saveAlarm();
        form->reset();

        const QDateTime first = Now.addSecs(seconds);
        QVERIFY(!ringsAt(checker, window, first.addSecs(-AlarmChecker::DueWindowSecs - 5)));
        QVERIFY(ringsAt(checker, window, first));
        // Left unanswered, or put off with Later, it rings again the same interval on.
        QVERIFY(!x.waitForWindow(QStringLiteral("Tavix Alarm"), ProgramMs).isEmpty());
        QVERIFY(x.tapUntilGone(QStringLiteral("Tavix Alarm"), LaterButton, ProgramMs));
        QTRY_VERIFY_WITH_TIMEOUT(!window.isShowing(), ProgramMs);
        QVERIFY(!ringsAt(checker, window, first.addSecs(seconds - AlarmChecker::DueWindowSecs - 5)));
        QVERIFY(ringsAt(checker, window, first.addSecs(seconds)));
        QVERIFY(!x.waitForWindow(QStringLiteral("Tavix Alarm"), ProgramMs).isEmpty());
        QVERIFY(x.tapUntilGone(QStringLiteral("Tavix Alarm"), DoneButton, ProgramMs));
        QTRY_VERIFY_WITH_TIMEOUT(!window.isShowing(), ProgramMs);
    }
};

QTEST_MAIN(MissedAlarmRemindTest)
#include "missedalarmremindtest.moc"
