// A missed alarm moved by taps, on the installed programs on a private X server of
// 800 × 480 with no window manager: the home's MISSED row, Edit Alarm, a tap on the
// alarm's date, a new time in the chooser, Done and Back. The alarm leaves MISSED and the
// store holds the time chosen. Every step is saved as screenshots/running/NN-<screen>.png
// and its words checked for contrast.
#include "Alarm.h"
#include "Clock.h"
#include "Pool.h"
#include "StoreLocker.h"
#include "TimedTask.h"
#include "Todo.h"
#include "TourRun.h"

#include <QTest>

namespace {

using Way = TourRun::Way;

// On the screen: the strip's first row (under its MISSED heading), the alarm popup's
// panel and its Edit Alarm, the alarm editor's date, and in the time chooser that opens
// on it the "Tomorrow" button, then the hour row's 14h and Done.
const QPoint MissedRow(700, 131);
const QPoint AlarmPopupPanel(400, 160);
const QPoint EditAlarm(458, 262);
const QPoint AlarmDate(500, 155);
const QPoint Tomorrow(303, 185);
const QPoint FourteenHours(375, 284);
const QPoint Done(695, 441);
// The editor's "Remind every" and, in its pick list, "1 minute" under "No repeat".
const QPoint RemindEvery(665, 253);
const QPoint OneMinute(200, 161);
const QRect ContentArea(0, 56, 800, 424);

bool isLight(const QColor& colour)
{
    return colour.lightness() > 170;
}

// A task with an alarm beforehand, without a remind interval.
void addAlarmed(Tavix::Pool* pool, const QString& title, const QDateTime& start, int secondsBefore)
{
    Tavix::Todo* task = addTimedTask(pool, title, start, 15);
    Tavix::Alarm* alarm = pool->newAlarm();
    task->addAlarm(alarm);
    alarm->setAlarmTime(start.addSecs(-secondsBefore));
    alarm->is_active = true;
    alarm->snooze_interval = 0;
    alarm->modified();
}

// The rent was due at 09:00, the plants at 09:10; their alarms rang at 08:45 and 08:55,
// while nobody listened.
bool storeMissedAlarms(const QString& path)
{
    Tavix::Clock::setFixed(TourRun::Now.addDays(-1));
    bool saved = false;
    {
        Tavix::Pool pool(path, QStringLiteral("fixture"));
        if (!pool.start())
            return false;
        Tavix::StoreLocker locker;
        const QDate today = TourRun::Now.date();
        addAlarmed(&pool, QStringLiteral("Pay the rent"), QDateTime(today, QTime(9, 0), Qt::UTC), 900);
        addAlarmed(&pool, QStringLiteral("Water the plants"), QDateTime(today, QTime(9, 10), Qt::UTC), 900);
        saved = pool.synchronizeToDatabase();
    }
    Tavix::Clock::setFixed(QDateTime());
    return saved;
}

} // namespace

class TourMissedProgramTest : public QObject
{
    Q_OBJECT

    TourRun run{1600};

    void check(const QString& problem) { QVERIFY2(problem.isEmpty(), qPrintable(problem)); }

private slots:
    void initTestCase()
    {
        QVERIFY(storeMissedAlarms(run.user().store()));
        QVERIFY2(run.start(), qPrintable(run.errorText()));
    }

    void shouldMoveAMissedAlarmToATimeChosenOnItsDate()
    {
        const XDriver& x = run.x();
        const QString alarmTime = QStringLiteral("SELECT alarm_time FROM ALARM a JOIN TODO_PROJECT t USING (todo_id) "
                                                 "WHERE t.note = 'Pay the rent'");
        QCOMPARE(run.stored(alarmTime).left(16), QStringLiteral("2026-05-13 08:45"));
        run.stillWindow(run.home());
        check(run.save(QStringLiteral("missed-home")));

        bool popup = false;
        for (int attempt = 0; attempt < 3 && !popup; ++attempt) {
            run.tapScreen(MissedRow, 0);
            popup = x.waitForPixel(run.home(), AlarmPopupPanel - ContentArea.topLeft(), isLight, TourRun::TapTimeout);
        }
        QVERIFY2(popup, "the alarm popup does not show");
        run.stillWindow(run.home()); // it fades in
        check(run.save(QStringLiteral("missed-popup")));
        run.tapScreen(EditAlarm, 0);
        const QString form = x.waitForWindow(QStringLiteral("Alarm"), TourRun::Timeout);
        QVERIFY2(!form.isEmpty(), qPrintable(run.log()));
        run.stillWindow(form);
        check(run.save(QStringLiteral("missed-form")));

        run.tapScreen(AlarmDate, 0);
        const QString chooser = x.waitForWindow(QStringLiteral("Alarm time"), TourRun::Timeout);
        QVERIFY2(!chooser.isEmpty(), qPrintable(run.log()));
        run.stillWindow(chooser);
        check(run.save(QStringLiteral("missed-chooser")));
        run.tapScreen(Tomorrow, 1500);
        check(run.save(QStringLiteral("missed-chooser-tomorrow")));
        run.tapScreen(FourteenHours, 1500);
        check(run.save(QStringLiteral("missed-chooser-hour")));
        run.tapScreen(Done, 0);
        QVERIFY(x.waitForNoWindow(QStringLiteral("Alarm time"), TourRun::Timeout));
        run.stillWindow(form);
        check(run.save(QStringLiteral("missed-form-moved")));

        run.press(Way::Arrow);
        QVERIFY(x.waitForNoWindow(QStringLiteral("Alarm"), TourRun::Timeout));
        QTRY_VERIFY_WITH_TIMEOUT(run.homeOnTop(), TourRun::Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(run.stored(alarmTime).left(14), QStringLiteral("2026-05-14 14:"), TourRun::Timeout);
        run.stillWindow(run.home());
        check(run.save(QStringLiteral("missed-moved-home")));
    }

    void shouldRemindOfAMissedAlarmGivenARemindInterval()
    {
        const XDriver& x = run.x();
        const QString alarm = QStringLiteral("SELECT %1 FROM ALARM a JOIN TODO_PROJECT t USING (todo_id) "
                                             "WHERE t.note = 'Water the plants'");
        QCOMPARE(run.stored(alarm.arg(QStringLiteral("alarm_time"))).left(16), QStringLiteral("2026-05-13 08:55"));
        bool popup = false;
        for (int attempt = 0; attempt < 3 && !popup; ++attempt) {
            run.tapScreen(MissedRow, 0);
            popup = x.waitForPixel(run.home(), AlarmPopupPanel - ContentArea.topLeft(), isLight, TourRun::TapTimeout);
        }
        QVERIFY2(popup, "the alarm popup does not show");
        run.stillWindow(run.home()); // it fades in
        run.tapScreen(EditAlarm, 0);
        const QString form = x.waitForWindow(QStringLiteral("Alarm"), TourRun::Timeout);
        QVERIFY2(!form.isEmpty(), qPrintable(run.log()));
        run.stillWindow(form);
        const QStringList before = x.shownWindows();
        run.tapScreen(RemindEvery, 0);
        QVERIFY(x.waitForAnotherWindow(before, TourRun::Timeout));
        run.stillWindow(QStringLiteral("root"));
        check(run.save(QStringLiteral("remind-picker")));
        run.tapScreen(OneMinute, 1000);
        check(run.save(QStringLiteral("remind-form")));

        run.press(Way::Arrow);
        QVERIFY(x.waitForNoWindow(QStringLiteral("Alarm"), TourRun::Timeout));
        QTRY_VERIFY_WITH_TIMEOUT(run.homeOnTop(), TourRun::Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(run.stored(alarm.arg(QStringLiteral("snooze_interval"))), QStringLiteral("60"),
                                  TourRun::Timeout);
        // A minute from when it was set: after the programs' start, on their clock.
        QVERIFY2(run.stored(alarm.arg(QStringLiteral("alarm_time"))) > QStringLiteral("2026-05-13 09:21"),
                 qPrintable(run.stored(alarm.arg(QStringLiteral("alarm_time")))));
        run.stillWindow(run.home());
        check(run.save(QStringLiteral("remind-home")));
    }
};

QTEST_GUILESS_MAIN(TourMissedProgramTest)
#include "tourmissedprogramtest.moc"
