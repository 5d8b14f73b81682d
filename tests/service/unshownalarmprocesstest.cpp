// An alarm whose window cannot be shown, end to end: the installed service, installed under
// a prefix of its own and told nothing of where (it finds its helper programs beside
// itself), rings an alarm while its window program cannot run or crashes at every start.
// The alarm is still heard (its sound's player program runs) and told (a note that stays
// names the task and its time), and it is left in the store as it was, missed, for Tavix
// to list so; the failure is logged once, not at every pass.
#include "DateText.h"
#include "ServiceDesktop.h"
#include "ServiceWorld.h"
#include "StoreProbe.h"
#include "StoredAlarm.h"

#include <QDir>
#include <QFileInfo>

using namespace Tavix;

namespace {

const QDateTime Start(QDate(2027, 2, 3), QTime(9, 0), Qt::UTC);
const QDateTime Due = Start.addSecs(2);
const char* const Title = "Water the ferns";
// The ring without a window lasts as long as the window's own before it snoozes.
const int RingMs = 30000;
// Passes come every second in the test (TAVIX_ALARM_PASS_MS): this many of them after the
// ring would each have rung the alarm again.
const int PassesWatchedMs = 8000;
const char* const CannotShow = "The alarm window cannot be shown";

// The programs that pid started and that still run, by their files.
QStringList childPrograms(qint64 pid)
{
    QFile list(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    QStringList programs;
    if (!list.open(QIODevice::ReadOnly))
        return programs;
    for (const QByteArray& child : list.readAll().simplified().split(' ')) {
        if (!child.isEmpty())
            programs << QFileInfo(QStringLiteral("/proc/%1/exe").arg(QString::fromLatin1(child))).symLinkTarget();
    }
    return programs;
}

} // namespace

class UnshownAlarmProcessTest : public QObject
{
    Q_OBJECT

private:
    InstalledPrograms m_programs;

    // Puts the broken window program in place of the installed one.
    bool breakWindowProgram(const QByteArray& content, bool executable)
    {
        QFile program(m_programs.shareDir() + "/tavix/lib/tavix-alarmwindow");
        program.remove();
        if (!program.open(QIODevice::WriteOnly) || program.write(content) != content.size())
            return false;
        program.close();
        return program.setPermissions(executable ? QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner
                                                 : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

private slots:
    void initTestCase() { QVERIFY2(m_programs.install(), qPrintable(m_programs.errorText())); }

    void shouldRingAndTellAnAlarmWithoutItsWindowAndLeaveItMissed_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<bool>("executable");
        QTest::newRow("not runnable") << QByteArray("not a program\n") << false;
        QTest::newRow("crashing at every start") << QByteArray("#!/bin/sh\nkill -SEGV $$\n") << true;
    }

    void shouldRingAndTellAnAlarmWithoutItsWindowAndLeaveItMissed()
    {
        QFETCH(QByteArray, program);
        QFETCH(bool, executable);
        QVERIFY(breakWindowProgram(program, executable));
        ServiceDesktop desk;
        QVERIFY2(desk.start(ServiceWorld::StartTimeoutMs), qPrintable(desk.errorText()));
        ProgramUser user;
        StoredAlarm::write(user.store(), Start, {{QString::fromLatin1(Title), Due, 60}});
        ServiceWorld world(m_programs, user, desk.display(), Start);
        // The built-in ringtone.
        QSettings(user.settingsFile(), QSettings::IniFormat).setValue("AlarmSoundType", 0);
        QProcessEnvironment environment = world.environment();
        environment.remove("TAVIX_SHARE_DIR");
        ProgramRun service(m_programs.program("TavixDaemon"), environment);
        QVERIFY2(service.waitFor("TavixDaemon is running."), qPrintable(service.log()));
        const qint64 pid = service.process.processId();

        // Heard: the sound's player program of this install plays for the ring.
        const QString player = QDir::cleanPath(m_programs.shareDir() + "/tavix/lib/tavix-alarmsound");
        QTRY_VERIFY2_WITH_TIMEOUT(childPrograms(pid).contains(player), qPrintable(service.log().right(1500)),
                                  ServiceWorld::StartTimeoutMs);
        // Told: a note that stays names the task and its time.
        const QString time = Due.toLocalTime().toString("HH:mm");
        QTRY_VERIFY2_WITH_TIMEOUT(!desk.notes().filter(Title).isEmpty(), qPrintable(service.log().right(1500)),
                                  ServiceWorld::StartTimeoutMs);
        const QString note = desk.notes().filter(Title).first();
        QVERIFY2(note.contains(time), qPrintable(note));
        for (const FakeDBusService::Call& call : desk.notifications().calls()) {
            if (call.member == "Notify" && call.arguments.value(4) == note) {
                QCOMPARE(call.arguments.value(6), QString("{category=x-dravmoor.reminder.missed-alarm, urgency=2}"));
                QCOMPARE(call.arguments.value(7), QString("0"));
            }
        }

        // The ring ends with its sound; nothing of the alarm is written: it stays due at
        // its time, active, which Tavix lists as missed.
        QTRY_VERIFY2_WITH_TIMEOUT(service.log().contains("it is left missed"), qPrintable(service.log().right(1500)),
                                  RingMs + ServiceWorld::StartTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!childPrograms(pid).contains(player), ServiceWorld::StartTimeoutMs);
        QCOMPARE(StoreProbe::cell(user.store(), "SELECT alarm_time FROM ALARM").toString(), DateText::format(Due));
        QCOMPARE(StoreProbe::cell(user.store(), "SELECT is_active FROM ALARM").toInt(), 1);

        // Once: the passes that follow neither ring it again nor log it again.
        QTest::qWait(PassesWatchedMs);
        QCOMPARE(service.log().count(CannotShow), 1);
        QCOMPARE(desk.notes().filter(Title).size(), 1);
        QCOMPARE(StoreProbe::cell(user.store(), "SELECT alarm_time FROM ALARM").toString(), DateText::format(Due));
        QVERIFY(ProgramUser::isAlive(pid));
    }
};

QTEST_GUILESS_MAIN(UnshownAlarmProcessTest)
#include "unshownalarmprocesstest.moc"
