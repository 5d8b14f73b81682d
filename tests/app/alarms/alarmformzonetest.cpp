// The alarm editor on a device in Europe/Berlin, with a task of a fixed zone whose alarm
// falls into the hour the device's clock skips.
#include "AlarmForm.h"
#include "AlarmsFixture.h"
#include "Clock.h"

#include <QLabel>

using namespace AlarmsFixture;

class AlarmFormZoneTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { pool(); }
    void cleanup() { Tavix::Clock::setFixed(QDateTime()); }

    void shouldStoreAnInstantInsideTheDevicesGap()
    {
        // 03:30 at +01:00 is 02:30 UTC; one hour before is 02:30 wall time, which
        // Europe/Berlin skips on that day.
        const QDateTime start(QDate(2011, 3, 27), QTime(2, 30), Qt::UTC);
        Tavix::Todo* todo = storeTodo(start, QStringLiteral("+01:00"));
        // The alarm is still to come.
        Tavix::Clock::setFixed(start.addDays(-1));
        AlarmForm form;
        form.setTodo(todo, -1);
        form.alarmSliderChanged(2);
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("alarmdate"))->text(),
                 QStringLiteral("Sun, Mar 27 02:30"));
        form.saveAlarm();

        const QVariantMap stored =
            row(QStringLiteral("SELECT alarm_time FROM ALARM WHERE todo_id = %1").arg(todo->todo_id));
        QVERIFY2(stored.value("alarm_time").toString().startsWith(QLatin1String("2011-03-27 01:30:00")),
                 qPrintable(stored.value("alarm_time").toString()));
        QCOMPARE(todo->alarms->first()->alarmTime(Tavix::Utc), start.addSecs(-3600));
    }
};

QTEST_MAIN(AlarmFormZoneTest)
#include "alarmformzonetest.moc"
