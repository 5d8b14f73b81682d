// A missed alarm given "Remind every" in the alarm editor: the service, which let it pass
// while it was off, rings it that interval from the change, and again after each "Later",
// as a snooze.
#include "AlarmChecker.h"
#include "AlarmForm.h"
#include "AlarmWindowProcess.h"
#include "AlarmWindowScreen.h"
#include "Clock.h"
#include "FakeDBusService.h"
#include "FormViewFixture.h"
#include "Paths.h"

using namespace FormViewFixture;

namespace {

// The task started at 10:19; its alarm was due at 10:04, while the service was off.
const QDateTime Now(QDate(2026, 12, 16), QTime(10, 30), Qt::UTC);
const QDateTime Start(QDate(2026, 12, 16), QTime(10, 19), Qt::UTC);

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
        AlarmWindowScreen screen;
        QVERIFY(screen.start());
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
        QVERIFY(screen.answer(AlarmWindowScreen::Later));
        QTRY_VERIFY_WITH_TIMEOUT(!window.isShowing(), AlarmWindowScreen::Timeout);
        QVERIFY(!ringsAt(checker, window, first.addSecs(seconds - AlarmChecker::DueWindowSecs - 5)));
        QVERIFY(ringsAt(checker, window, first.addSecs(seconds)));
        QVERIFY(screen.answer(AlarmWindowScreen::Done));
        QTRY_VERIFY_WITH_TIMEOUT(!window.isShowing(), AlarmWindowScreen::Timeout);
    }
};

QTEST_MAIN(MissedAlarmRemindTest)
#include "missedalarmremindtest.moc"
