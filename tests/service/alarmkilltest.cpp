// No alarm is lost when the programs die: the installed main program and service, on a
// private X server and bus with the desktop's notification service, are killed with
// SIGKILL again and again while alarms ring, wait in the queue or fall due, and once both
// stay off for a while. Every alarm is then either rung and answered (by a tap on Done)
// or told as missed in a note, exactly once, and the store is whole.
#include "DateText.h"
#include "ServiceDesktop.h"
#include "ServiceWorld.h"
#include "StoreProbe.h"
#include "StoredAlarm.h"

#include <QRandomGenerator>
#include <QSet>

using namespace Tavix;

namespace {

const QDateTime Start(QDate(2027, 1, 5), QTime(9, 0), Qt::UTC);
// Alarm times in seconds from the start: two missed before it, four that fall due in the
// first rounds of kills, three that fall into a gap up to JumpToSeconds while both
// programs are off (missed), two at its end (still due at the next start) and six in the
// later rounds.
const int AlarmOffsets[] = {-3600, -1800, 3, 6, 9, 12, 55, 65, 75, 100, 105, 118, 124, 130, 136, 142, 148};
const int JumpToSeconds = 110;
const int KillRounds = 21;
const int JumpAtRound = 7;
const int KillIntervalMs = 800;
// A program is killed only once it is up, and the service once it had time for a pass. A
// loaded machine can take many seconds to start one, so the wait is that of any start.
const int ReadyTimeoutMs = ServiceWorld::StartTimeoutMs;
const int PassTimeMs = 1200;
// Once the last alarm is due, the alarm window has to stay away this long.
const int QuietMs = 4000;
const QRegularExpression CountedNote(
    "^([0-9]+) Tavix alarms were triggered while Tavix's background service was off\\.$");
const QString SingleNote = "A reminder was triggered while Tavix's background service was off: \n";

// How many alarms the notes told as missed.
int toldIn(const QStringList& notes)
{
    int told = 0;
    for (const QString& note : notes) {
        const QRegularExpressionMatch match = CountedNote.match(note);
        told += match.hasMatch() ? match.captured(1).toInt() : note.startsWith(SingleNote) ? 1 : 0;
    }
    return told;
}

QList<StoredAlarm> killTestAlarms()
{
    QList<StoredAlarm> alarms;
    for (int offset : AlarmOffsets)
        alarms.append({QStringLiteral("Kill test alarm %1").arg(alarms.size() + 1), Start.addSecs(offset)});
    return alarms;
}

} // namespace

class AlarmKillTest : public QObject
{
    Q_OBJECT

private:
    InstalledPrograms m_programs;

private slots:
    void initTestCase() { QVERIFY2(m_programs.install(), qPrintable(m_programs.errorText())); }

    void shouldRingOrTellEveryAlarmOnceThroughKills()
    {
        ServiceDesktop desk;
        QVERIFY2(desk.start(ServiceWorld::StartTimeoutMs), qPrintable(desk.errorText()));
        ProgramUser user;
        StoredAlarm::write(user.store(), Start, killTestAlarms());
        ServiceWorld world(m_programs, user, desk.display(), Start);

        int taps = 0;
        const auto answerUntil = [&](const std::function<bool()>& done, int ms) {
            QElapsedTimer spent;
            spent.start();
            while (spent.elapsed() < ms && !done()) {
                if (world.tap(world.alarmWindow(), 2))
                    ++taps;
                QTest::qWait(150);
            }
        };
        const auto answerFor = [&](int ms) { answerUntil([] { return false; }, ms); };
        const auto answerUntilUp = [&](bool tavix, bool service) {
            answerUntil([&] { return (!tavix || world.tavixReady()) && (!service || world.serviceReady()); },
                        ReadyTimeoutMs);
        };

        world.startTavix();
        world.startService();
        QRandomGenerator random(44);
        for (int round = 0; round < KillRounds; ++round) {
            answerFor(KillIntervalMs + int(random.bounded(600)));
            if (round == JumpAtRound) {
                // Both off for a while: what falls due meanwhile is missed.
                answerUntilUp(true, true);
                world.killTavix();
                world.killService();
                world.jumpTo(Start.addSecs(JumpToSeconds));
                world.startTavix();
                world.startService();
            } else if (round % 3 == 2) {
                answerUntilUp(true, false);
                world.killTavix();
                world.startTavix();
            } else {
                answerUntilUp(false, true);
                answerFor(PassTimeMs);
                world.killService();
                world.startService();
            }
        }
        // Every round killed a program that was up, and the jump both.
        QVERIFY2(world.kills() == KillRounds + 1,
                 qPrintable(QStringLiteral("%1 kills\n%2").arg(world.kills()).arg(world.logs().right(6000))));

        // Quiet now: the last alarms ring and are answered, once the programs of the last
        // round are up (a loaded machine can take a minute to start one).
        answerUntilUp(true, true);
        QVERIFY2(world.tavixReady() && world.serviceReady(), qPrintable("not up\n" + world.logs().right(6000)));
        const QDateTime last = Start.addSecs(AlarmOffsets[std::size(AlarmOffsets) - 1]);
        answerUntil([&] { return world.now() >= last.addSecs(5); }, ServiceWorld::StartTimeoutMs);
        // On a loaded machine the last ones ring late, and the service tells what it missed
        // at its first pass: answered until every alarm is answered or told and the window
        // stays away.
        const auto answeredOrTold = [&] {
            return StoreProbe::cell(user.store(), "SELECT COUNT(*) FROM ALARM a JOIN TODO_PROJECT t "
                                                  "ON t.todo_id = a.todo_id WHERE t.is_done = 1")
                       .toInt()
                   + toldIn(desk.notes());
        };
        QElapsedTimer away;
        away.start();
        answerUntil(
            [&] {
                if (!world.alarmWindow().isEmpty())
                    away.restart();
                return away.elapsed() >= QuietMs && answeredOrTold() >= int(std::size(AlarmOffsets));
            },
            2 * ServiceWorld::StartTimeoutMs);
        QVERIFY2(world.alarmWindow().isEmpty(), qPrintable("an alarm still rings\n" + world.logs().right(6000)));

        // Every alarm: answered (its task done) or still active in the past and told.
        const QList<QVariantMap> rows = StoreProbe::rows(
            user.store(), "SELECT t.note AS note, t.is_done AS done, a.is_active AS active, a.alarm_time AS time "
                          "FROM ALARM a JOIN TODO_PROJECT t ON t.todo_id = a.todo_id");
        QCOMPARE(rows.size(), int(std::size(AlarmOffsets)));
        QSet<QString> missed;
        int answered = 0;
        for (const QVariantMap& row : rows) {
            if (row.value("done").toBool()) {
                ++answered;
                continue;
            }
            QVERIFY2(row.value("active").toBool(), qPrintable(row.value("note").toString() + " was switched off"));
            QVERIFY2(row.value("time").toString() == Tavix::DateText::format(
                                                          Start.addSecs(AlarmOffsets[row.value("note").toString()
                                                                                         .section(' ', -1)
                                                                                         .toInt() - 1])),
                     qPrintable(row.value("note").toString() + " was snoozed"));
            missed.insert(row.value("note").toString());
        }
        QVERIFY2(answered > 0, qPrintable(world.logs().right(6000)));
        QVERIFY(taps >= answered);

        const QStringList notes = desk.notes();
        for (const QString& note : notes) {
            QCOMPARE(notes.count(note), 1);
            if (!CountedNote.match(note).hasMatch()) {
                QVERIFY2(note.startsWith(SingleNote), qPrintable(note));
                QVERIFY2(missed.contains(note.mid(SingleNote.size())), qPrintable(note));
            }
        }
        const int told = toldIn(notes);
        QVERIFY2(told == missed.size(), qPrintable(QStringLiteral("%1 told, %2 missed, %3 answered: %4\n")
                                                       .arg(told)
                                                       .arg(missed.size())
                                                       .arg(answered)
                                                       .arg(notes.join(" | "))
                                                   + world.logs().right(6000)));
        // The two before the start are among them.
        QVERIFY(missed.contains("Kill test alarm 1") && missed.contains("Kill test alarm 2"));

        world.killTavix();
        world.killService();
        QCOMPARE(StoreProbe::cell(user.store(), "PRAGMA integrity_check").toString(), QString("ok"));
    }
};

QTEST_GUILESS_MAIN(AlarmKillTest)
#include "alarmkilltest.moc"
