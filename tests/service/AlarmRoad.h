#ifndef TAVIX_TEST_ALARMROAD_H
#define TAVIX_TEST_ALARMROAD_H

#include "FakeDBusService.h"
#include "Field.h"
#include "Pool.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "StoreLocker.h"
#include "StoreProbe.h"
#include "TavixDesktop.h"
#include "Todo.h"

#include <QSettings>
#include <QTest>

#include <memory>

// A user's road to an alarm through the installed Tavix on a private desktop (with the
// desktop's notification service and the phone's mode service on the private bus): tasks
// in the store, the editor's own taps that give one an alarm, and the alarm window that
// shows on its minute, counted on the programs' clock (set at their start).
class AlarmRoad
{
public:
    // The editor's new alarm rings this long before its task's start ("First alarm
    // beforehand" on its first interval).
    static constexpr int AlarmBeforeSecs = 60;
    // The edit strips of the task list's first two rows.
    static constexpr QPoint FirstRowEditStrip{760, 45};
    static constexpr QPoint SecondRowEditStrip{760, 125};

    struct Task {
        QString note;
        QDateTime start;
    };

    // Installs the build and starts the desktop and its services; false with the reason
    // in errorText().
    bool start()
    {
        if (!m_desktop.start()) {
            m_error = m_desktop.errorText();
            return false;
        }
        m_notes.reset(FakeDBusService::desktopNotifications());
        m_mce = std::make_unique<FakeDBusService>(FakeDBusService::Bus::System, QStringLiteral("com.nokia.mce"),
                                                  QStringLiteral("/com/nokia/mce/request"));
        m_error = !m_notes->start() ? QStringLiteral("the notification service did not start")
                  : !m_mce->start() ? QStringLiteral("the mode service did not start")
                                    : QString();
        return m_error.isEmpty();
    }
    QString errorText() const { return m_error; }

    const TavixDesktop& desktop() const { return m_desktop; }
    const FakeDBusService& notes() const { return *m_notes; }

    // Tasks of an hour each, listed in the order given (the list shows the newest first:
    // they are made a minute apart, so that two made within the same millisecond keep it).
    static void storeTasks(const QString& path, const QList<Task>& tasks)
    {
        Tavix::Pool pool(path, QStringLiteral("fixture"));
        pool.start();
        Tavix::StoreLocker locker;
        const QDateTime made0 = QDateTime::currentDateTimeUtc();
        int age = 0;
        for (const Task& made : tasks) {
            Tavix::Todo* todo = pool.newTodo();
            todo->creation_date = made0.addSecs(-60 * age++);
            todo->format_string = QStringLiteral("%0% %-1%");
            todo->note = made.note;
            todo->setTimeZone(QStringLiteral("+00:00"));
            todo->setStartDate(made.start);
            todo->setEndDate(made.start.addSecs(3600));
            Tavix::Field* field = pool.newField();
            field->setFieldType(pool.fieldTypeById(0));
            field->value = QStringLiteral("Call");
            todo->addField(field);
        }
        pool.synchronizeToDatabase();
    }

    // Whether an active alarm of the store rings at that instant.
    static bool activeAlarmAt(const QString& store, const QDateTime& due)
    {
        return StoreProbe::cell(store, QStringLiteral("SELECT COUNT(*) FROM ALARM WHERE is_active = 1 AND is_deleted = 0 "
                                                      "AND alarm_time = '%1'")
                                           .arg(due.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))))
                   .toInt()
            == 1;
    }

    // The user's programs: the clock starts at start, alarms ring silently.
    QProcessEnvironment environment(const ProgramUser& user, const QDateTime& start, bool serviceOn) const
    {
        QSettings settings(user.settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("EnableDaemon"), serviceOn);
        settings.setValue(QStringLiteral("AlarmSoundType"), 2);
        QProcessEnvironment environment = m_desktop.environment(user);
        environment.insert(QStringLiteral("TAVIX_CLOCK_START"), start.toString(Qt::ISODateWithMs));
        return environment;
    }

    // Home → Things → the row's edit strip → the editor's options → Set Alarm → the switch
    // on → back → Save: the task has its alarm, set beforehand by the first interval.
    void saveAlarmInEditor(ProgramRun& tavix, const QPoint& row, const QString& shot) const
    {
        const XDriver& x = m_desktop.x();
        const QString home = m_desktop.home();
        QVERIFY2(!home.isEmpty(), qPrintable(tavix.log()));
        QString list;
        for (int attempt = 0; attempt < 5 && list.isEmpty(); ++attempt) {
            tap(home, ThingsTile, 0);
            list = x.waitForWindow(QLatin1String(TaskListTitle), TavixDesktop::TapTimeout);
        }
        QVERIFY2(!list.isEmpty(), qPrintable(tavix.log()));
        QTest::qWait(800);
        QVERIFY(m_desktop.screenshot(QStringLiteral("running/") + shot + QStringLiteral("-list.png")));
        tap(list, row, 0);
        const QString editor = x.waitForWindow(QStringLiteral("Task Editor"), Timeout);
        QVERIFY2(!editor.isEmpty(), qPrintable(tavix.log()));
        QVERIFY2(m_desktop.openEditorOptions(editor), "the editor's options do not show");
        tap(editor, SetAlarmButton, 0);
        const QString form = x.waitForWindow(QStringLiteral("Alarm"), Timeout);
        QVERIFY2(!form.isEmpty(), qPrintable(tavix.log()));
        QVERIFY2(m_desktop.turnSwitchOn(form, AlarmSwitch), "the alarm's switch does not turn on");
        QVERIFY(m_desktop.screenshot(QStringLiteral("running/") + shot + QStringLiteral("-alarm-on.png")));
        m_desktop.tapBack();
        QVERIFY2(x.waitForNoWindow(QStringLiteral("Alarm"), Timeout), qPrintable(tavix.log()));
        QTest::qWait(500);
        tap(editor, SaveButton, 0);
        QVERIFY2(x.waitForNoWindow(QStringLiteral("Task Editor"), Timeout), qPrintable(tavix.log()));
        QVERIFY(x.closeWindow(list));
        QVERIFY2(x.waitForNoWindow(QLatin1String(TaskListTitle), Timeout), qPrintable(tavix.log()));
    }

    // The alarm window shows within the minute of due, counted on the programs' clock (which
    // started at start when the clock began); it is answered with Done.
    void ringsOnItsMinute(const QDateTime& start, const QElapsedTimer& clock, const QDateTime& due,
                          const QString& logs) const
    {
        const qint64 untilLate = start.addMSecs(clock.elapsed()).msecsTo(due.addSecs(60));
        QVERIFY2(untilLate > 5000, "the alarm was saved too late to be timed");
        const QString window = m_desktop.x().waitForWindow(QStringLiteral("Tavix Alarm"), int(untilLate));
        const QDateTime rang = start.addMSecs(clock.elapsed());
        QVERIFY2(!window.isEmpty(), qPrintable(QStringLiteral("no ring by %1\n%2").arg(rang.toString(Qt::ISODate), logs)));
        // The programs' clock began a little after this one: it reads at most that much less.
        QVERIFY2(rang >= due.addSecs(-5) && rang < due.addSecs(60),
                 qPrintable(QStringLiteral("due %1, rang %2").arg(due.toString(Qt::ISODate), rang.toString(Qt::ISODate))));
        // Done, the right one of the alarm window's three buttons.
        QVERIFY(m_desktop.x().tapUntilGone(QStringLiteral("Tavix Alarm"), DoneButton, Timeout));
    }

    // No program heard a connection that carried nothing.
    static void cleanLogs(const QStringList& logs)
    {
        for (const QString& log : logs)
            QVERIFY2(!log.contains(QLatin1String("No data received")), qPrintable(log.right(3000)));
    }

    static constexpr int Timeout = TavixDesktop::Timeout;
    // The middle of Done, the right one of the alarm window's three buttons.
    static constexpr QPoint DoneButton{655, 250};

private:
    void tap(const QString& window, const QPoint& point, int settleMs = 600) const
    {
        m_desktop.x().click(window, point);
        QTest::qWait(settleMs);
    }

    // Where the screens' controls are, in their windows.
    static constexpr QPoint ThingsTile{445, 78};
    static constexpr QPoint SetAlarmButton{263, 196};
    static constexpr QPoint AlarmSwitch{104, 144};
    static constexpr QPoint SaveButton{280, 384};
    static constexpr const char* TaskListTitle = "Tasks .*";

    TavixDesktop m_desktop;
    std::unique_ptr<FakeDBusService> m_notes;
    std::unique_ptr<FakeDBusService> m_mce;
    QString m_error;
};

#endif
