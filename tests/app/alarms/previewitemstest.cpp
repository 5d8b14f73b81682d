// The alarm and recurrence rows of the home screen's strip.
#include "Alarm.h"
#include "AlarmPreviewItem.h"
#include "Pool.h"
#include "RecurrencePreviewItem.h"
#include "Todo.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class PreviewItemsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Tavix::Pool> pool;

    Tavix::Todo* task(const QString& title)
    {
        Tavix::Todo* todo = pool->newTodo();
        todo->format_string = title;
        return todo;
    }

    void addAlarm(Tavix::Todo* todo, const QDateTime& time, bool active = true)
    {
        Tavix::Alarm* alarm = pool->newAlarm();
        alarm->setTodo(todo);
        alarm->setAlarmTime(time);
        alarm->is_active = active;
    }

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
        QTest::newRow("30 characters") << QString(30, 'a') << QString(30, 'a');
        QTest::newRow("31 characters") << QString(31, 'b') << QString(27, 'b') + "...";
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
        QVERIFY(label(&recurrence, "RecurrenceLabel").isEmpty());
    }

    void shouldShowTheFirstAlarmInTheTasksZone()
    {
        Tavix::Todo* todo = task("Call Anna");
        todo->setTimeZone("+05:00");
        // 04:05 UTC is 09:05 in the task's zone; the device runs on UTC.
        addAlarm(todo, QDateTime(QDate(2026, 1, 5), QTime(4, 5), Qt::UTC), false);
        addAlarm(todo, QDateTime(QDate(2026, 1, 6), QTime(4, 5), Qt::UTC), true);

        AlarmPreviewItem row;
        row.setTodo(todo);

        QCOMPARE(label(&row, "AlarmTimeLabel"), QString("Mon, Jan 5 09:05"));
    }

    void shouldStretchItsBackgroundAndKeepItsHeight()
    {
        AlarmPreviewItem row;
        row.resize(260, 200);
        QCOMPARE(row.size(), QSize(260, 88));

        QImage shot(row.size(), QImage::Format_ARGB32);
        shot.fill(Qt::transparent);
        row.render(&shot);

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
        QCOMPARE(alarms.at(1).at(0).value<Tavix::Todo*>(), todo);
        QCOMPARE(recurrences.at(1).at(0).value<Tavix::Todo*>(), todo);
    }
};

QTEST_MAIN(PreviewItemsTest)
#include "previewitemstest.moc"
