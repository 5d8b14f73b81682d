#ifndef TAVIX_TEST_STOREDALARM_H
#define TAVIX_TEST_STOREDALARM_H

#include "Alarm.h"
#include "Clock.h"
#include "Pool.h"
#include "StoreLocker.h"
#include "Todo.h"

#include <QDateTime>
#include <QList>
#include <QString>

// A task of an hour with one active alarm, as Tavix stores it, for the installed programs
// to find in the store when they start: the task begins an hour after its alarm.
struct StoredAlarm {
    QString note;
    QDateTime alarmTime;
    int snoozeSecs = 0;

    // Writes the tasks to the store at path, made at the instant now.
    static void write(const QString& path, const QDateTime& now, const QList<StoredAlarm>& alarms)
    {
        Tavix::Clock::setFixed(now);
        {
            Tavix::Pool pool(path, QStringLiteral("fixture"));
            pool.start();
            Tavix::StoreLocker locker;
            for (const StoredAlarm& stored : alarms) {
                Tavix::Todo* task = pool.newTodo();
                task->note = task->format_string = stored.note;
                task->setTimeZone(QStringLiteral("+00:00"));
                task->setStartDate(stored.alarmTime.addSecs(3600));
                task->setEndDate(stored.alarmTime.addSecs(7200));
                Tavix::Alarm* alarm = pool.newAlarm();
                alarm->setTodo(task);
                alarm->setAlarmTime(stored.alarmTime);
                alarm->is_active = true;
                alarm->snooze_interval = stored.snoozeSecs;
            }
            pool.synchronizeToDatabase();
        }
        Tavix::Clock::setFixed(QDateTime());
    }
};

#endif
