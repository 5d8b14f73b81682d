#ifndef TAVIX_EDITSNAPSHOT_H
#define TAVIX_EDITSNAPSHOT_H

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

#include "TavixTypes.h"

namespace Tavix {
class Binary;
class Recurrence;
class Todo;
}

// What the task editor may change of a task, recorded when the task is loaded, so that
// Cancel puts the task back as it was: zone, start and end, the first alarm, the repeat
// rule's values and the attachments. Times are kept as instants (UTC), so a zone change
// in between does not move what is given back.
class EditSnapshot
{
public:
    void record(Tavix::Todo* todo);

    // Puts the task back: the zone first, then the dates, the first alarm (unless told to
    // leave it: what the background service answered meanwhile stays), the rule and the
    // attachments.
    void restore(Tavix::Todo* todo, bool withAlarm = true) const;

    bool hadAlarm() const { return m_hadAlarm; }
    // Seconds from the first alarm to the start, -1 without an alarm.
    int alarmBeforeSeconds() const { return m_alarmBeforeSeconds; }
    // The rule the task belonged to at load (compared, never read through).
    const Tavix::Recurrence* recurrence() const { return m_recurrence; }
    QDateTime startWallTime() const { return m_startWall; }

private:
    void restoreAlarm(Tavix::Todo* todo) const;
    void restoreRecurrence(Tavix::Todo* todo) const;
    void restoreBinaries(Tavix::Todo* todo) const;

    QString m_timeZone;
    QDateTime m_startUtc;
    QDateTime m_endUtc;
    QDateTime m_startWall;

    bool m_hadAlarm = false;
    int m_alarmBeforeSeconds = -1;
    bool m_alarmActive = false;
    QDateTime m_alarmTimeUtc;
    int m_snooze = 0;
    int m_snoozeInterval = 0;

    const Tavix::Recurrence* m_recurrence = nullptr;
    bool m_ruleActive = false;
    Tavix::Repeats m_repeats = Tavix::NoRepeat;
    int m_repeatsEvery = 0;
    QString m_repeatsOn;
    QDateTime m_rangeStartUtc;
    QDateTime m_rangeEndUtc;
    QDateTime m_instancingUtc;
    QPointer<Tavix::Todo> m_sample;

    QList<QPointer<Tavix::Binary>> m_binaries;
};

#endif
