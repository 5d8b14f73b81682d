// The alarm and recurrence rows of the home screen's strip.
#include "Alarm.h"
#include "AlarmPreviewItem.h"
#include "DeviceZone.h"
#include "Pool.h"
#include "RecurrencePreviewItem.h"
#include "Todo.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Checks the two row widgets against tasks that live in a pool opened on a temporary database.
// initTestCase has to open the pool first, because task() and addAlarm() create their objects in
// it. Each test then hands a task to a row with setTodo() and reads the result back through
// label(), from the row's child labels. The pool is shared by all tests and closed after the last
// one, so tasks made by one test are still there in the next.
class PreviewItemsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Declared after dir, so it is destroyed before it: members go in reverse order, and the
    // database must be closed before its directory is removed.
    std::unique_ptr<Tavix::Pool> pool;

    Tavix::Todo* task(const QString& title)
    {
        Tavix::Todo* todo = pool->newTodo();
        todo->format_string = title;
        return todo;
    }

    // The order of the calls matters when a task gets two alarms, since the row shows the first
    // one.
    void addAlarm(Tavix::Todo* todo, const QDateTime& time, bool active = true)
    {
        Tavix::Alarm* alarm = pool->newAlarm();
        alarm->setTodo(todo);
        alarm->setAlarmTime(time);
        alarm->is_active = active;
    }

    // The row must have a QLabel with this object name, because the result of findChild is used
    // directly.
    static QString label(QWidget* row, const char* name) { return row->findChild<QLabel*>(name)->text(); }

private slots:
    void initTestCase()
    {
        pool = std::make_unique<Tavix::Pool>(dir.filePath("rows.sqlite"), "rows");
        QVERIFY(pool->start());
    }

    void cleanupTestCase() { pool.reset(); }

    void shouldCutLongTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");

        QTest::newRow("empty") << "" << "";
        // Thirty characters still fit. One more is cut to 27 plus three dots, which makes 30
        // again.
        QTest::newRow("30 characters") << QString(30, 'a') << QString(30, 'a');
        QTest::newRow("31 characters") << QString(31, 'b') << QString(27, 'b') + "...";
        // The emoji is two UTF-16 units: a cut between them drops it whole.
        const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
        // 26 letters, 2 units of emoji and 4 letters make 32, so the title is cut. Keeping 27
        // units would leave half of the emoji, so 26 letters and the dots remain, 29 in all.
        QTest::newRow("emoji at the cut") << letters + QString::fromUtf8("\xF0\x9F\x98\x80") + "wxyz" << letters + "...";
    }

    void shouldCutLongTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        Tavix::Todo* todo = task(title);
        addAlarm(todo, QDateTime(QDate(2026, 1, 5), QTime(9, 5), Qt::UTC));

        AlarmPreviewItem alarm;
        alarm.setTodo(todo);
        RecurrencePreviewItem recurrence;
        recurrence.setTodo(todo);

        QCOMPARE(label(&alarm, "TaskLabel"), shown);
        QCOMPARE(label(&recurrence, "SampleLabel"), shown);
        // The task has an alarm but no rule, so the title shows while the recurrence text stays
        // empty.
        QVERIFY(label(&recurrence, "RecurrenceLabel").isEmpty());
    }

    void shouldShowTheFirstAlarmInTheTasksZone_data()
    {
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDateTime>("wallTime");
        QTest::addColumn<QString>("shown");
        // wallTime is the clock reading in the task's zone, only labelled as UTC. Here 09:05 minus
        // 19800 seconds stores the alarm at 03:35 UTC.
        QTest::newRow("half-hour zone east of the device")
            << QByteArray("UTC") << "+05:30" << QDateTime(QDate(2009, 1, 5), QTime(9, 5), Qt::UTC)
            << "Mon, Jan 5 09:05";
        // 02:30 on that day does not exist on the device's clock.
        QTest::newRow("inside the device's daylight-saving gap")
            << QByteArray("Europe/Berlin") << "+01:00" << QDateTime(QDate(2011, 3, 27), QTime(2, 30), Qt::UTC)
            << "Sun, Mar 27 02:30";
    }

    void shouldShowTheFirstAlarmInTheTasksZone()
    {
        QFETCH(QByteArray, device);
        QFETCH(QString, zone);
        QFETCH(QDateTime, wallTime);
        QFETCH(QString, shown);
        DeviceZone deviceZone(device);
        // Proves that the device zone is in force and that 02:30 really falls in the gap;
        // otherwise this row could pass without testing it.
        if (device == "Europe/Berlin")
            QVERIFY(!QDateTime(wallTime.date(), wallTime.time(), Qt::LocalTime).isValid());

        Tavix::Todo* todo = task("Call Anna");
        todo->setTimeZone(zone);
        const int offset = Tavix::Entity::zoneOffset(zone);
        // Only the first alarm counts, even when a later one is the active one.
        addAlarm(todo, wallTime.addSecs(-offset), false);
        // A day later, so picking the wrong alarm would change the date shown, for example to Tue,
        // Jan 6.
        addAlarm(todo, wallTime.addSecs(-offset + 86400), true);

        AlarmPreviewItem row;
        row.setTodo(todo);

        QCOMPARE(label(&row, "AlarmTimeLabel"), shown);
    }

    void shouldShowNoTimeForATaskWithoutAlarms()
    {
        AlarmPreviewItem row;
        row.setTodo(task("No alarm here"));
        QVERIFY(label(&row, "AlarmTimeLabel").isEmpty());
        QCOMPARE(label(&row, "TaskLabel"), QString("No alarm here"));
    }

    void shouldStretchItsBackgroundAndKeepItsHeight()
    {
        AlarmPreviewItem row;
        row.resize(260, 200);
        QCOMPARE(row.size(), QSize(260, 88));

        QImage shot(row.size(), QImage::Format_ARGB32);
        // Starting fully transparent means that any alpha found below was painted by render().
        shot.fill(Qt::transparent);
        row.render(&shot);

        // Column 255 lies five pixels from the right edge and 130 is the centre, both at half
        // height, so the background must reach the new width without a hole in the middle.
        QVERIFY(qAlpha(shot.pixel(255, 44)) > 0);
        QVERIFY(qAlpha(shot.pixel(130, 44)) > 0);
    }

    void shouldEmitItsTaskOnEveryClick()
    {
        Tavix::Todo* todo = task("Gym");
        addAlarm(todo, QDateTime(QDate(2026, 1, 5), QTime(9, 5), Qt::UTC));
        AlarmPreviewItem alarm;
        alarm.setTodo(todo);
        RecurrencePreviewItem recurrence;
        recurrence.setTodo(todo);
        QSignalSpy alarms(&alarm, &AlarmPreviewItem::alarmPreviewClicked);
        QSignalSpy recurrences(&recurrence, &RecurrencePreviewItem::recurrencePreviewClicked);

        for (int i = 0; i < 2; ++i) {
            alarm.click();
            recurrence.click();
        }

        QCOMPARE(alarms.count(), 2);
        QCOMPARE(recurrences.count(), 2);
        // Index 1 is the second click: the row must still hold its task after the first one.
        QCOMPARE(alarms.at(1).at(0).value<Tavix::Todo*>(), todo);
        QCOMPARE(recurrences.at(1).at(0).value<Tavix::Todo*>(), todo);
    }
};

QTEST_MAIN(PreviewItemsTest)
#include "previewitemstest.moc"
