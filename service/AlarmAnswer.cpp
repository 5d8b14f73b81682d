/*
 * Carries out the answer to a ringing alarm on its task and alarm objects, and turns answers into
 * words and back. The interval from defaultSnoozeSecs can serve as the default that apply takes.
 * The kind apply returns, not the one passed in, tells what was done.
 */
#include "AlarmAnswer.h"

#include "Alarm.h"
#include "Clock.h"
#include "Config.h"
#include "ServiceSettings.h"
#include "Todo.h"

namespace {

const QString IntervalsKey = QStringLiteral("AlarmIntervals");
// Indexed by Kind, so the order must stay that of the enum.
const char* const Words[] = {"done", "disable", "later"};

} // namespace

AlarmAnswer::Kind AlarmAnswer::apply(Kind kind, Tavix::Todo* todo, Tavix::Alarm* alarm, int defaultSnoozeSecs)
{
    if (kind == Later) {
        const int interval = alarm->snooze_interval != 0 ? alarm->snooze_interval : defaultSnoozeSecs;
        if (interval <= 0)
            return apply(Disable, todo, alarm, 0);
        const QDateTime now = Tavix::Clock::currentDateTimeUtc();
        // Part of a second rounds up: an answer at 10:00:00.300 counts as 10:00:01. With a 300
        // second interval, an alarm due at 09:50:00 moves to 10:05:01.
        const QDateTime answered =
            QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() + (now.time().msec() > 0 ? 1 : 0), Qt::UTC);
        const QDateTime due = alarm->alarmTime(Tavix::Utc);
        alarm->setAlarmTime((due > answered ? due : answered).addSecs(interval));
        return Later;
    }
    alarm->is_active = false;
    alarm->modified();
    if (kind == Done) {
        todo->is_done = true;
        todo->modified();
    }
    return kind;
}

int AlarmAnswer::defaultSnoozeSecs(ServiceSettings* settings)
{
    settings->sync();
    const QList<QVariant> intervals = settings->numbers(IntervalsKey, Config::defaultAlarmIntervals());
    // 0 means none found yet: 600, 0, 300 gives 300.
    int shortest = 0;
    for (const QVariant& interval : intervals) {
        if (interval.toInt() > 0 && (shortest == 0 || interval.toInt() < shortest))
            shortest = interval.toInt();
    }
    return shortest;
}

QByteArray AlarmAnswer::word(Kind kind)
{
    return Words[kind];
}

bool AlarmAnswer::fromWord(const QByteArray& word, Kind* kind)
{
    for (const Kind each : {Done, Disable, Later}) {
        if (word == Words[each]) {
            *kind = each;
            return true;
        }
    }
    return false;
}
