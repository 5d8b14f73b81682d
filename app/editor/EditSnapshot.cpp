/*
 * Copies a task's editable values into members and later writes back those that differ. record()
 * has to run before restore(), which works from its values alone. The alarm and the repeat rule
 * are kept as values, so they can be made anew through the Pool if they are gone. Attachments are
 * kept as guarded pointers, so one can come back only while its object lives. Both public methods
 * hold a StoreLocker until they return, and the private helpers run under it.
 */
#include "EditSnapshot.h"

#include "Alarm.h"
#include "Binary.h"
#include "Pool.h"
#include "Recurrence.h"
#include "StoreLocker.h"
#include "Todo.h"

using Tavix::Alarm;
using Tavix::Binary;
using Tavix::Pool;
using Tavix::Recurrence;
using Tavix::Todo;

void EditSnapshot::record(Todo* todo)
{
    Tavix::StoreLocker locker;
    m_timeZone = todo->time_zone;
    m_startUtc = todo->startDate(Tavix::Utc);
    m_endUtc = todo->endDate(Tavix::Utc);
    m_startWall = todo->startDate(Tavix::Stored);

    m_hadAlarm = !todo->alarms->isEmpty();
    // An alarm one second after the start also gives -1, so hadAlarm() is what tells whether there
    // was one.
    m_alarmBeforeSeconds = -1;
    if (m_hadAlarm) {
        const Alarm* alarm = todo->alarms->first();
        m_alarmActive = alarm->is_active;
        m_alarmTimeUtc = alarm->alarmTime(Tavix::Utc);
        m_snooze = alarm->snooze;
        // An alarm at 09:45 for a start at 10:00 gives 900; an alarm after the start gives a
        // negative number.
        m_snoozeInterval = alarm->snooze_interval;
        // Two instants: the zone of the task and of the device play no part.
        m_alarmBeforeSeconds = int(m_alarmTimeUtc.secsTo(m_startUtc));
    }

    m_recurrence = todo->recurrence;
    if (const Recurrence* rule = todo->recurrence) {
        m_ruleActive = rule->is_active;
        m_repeats = rule->repeats;
        m_repeatsEvery = rule->repeats_every;
        m_repeatsOn = rule->repeats_on;
        m_rangeStartUtc = rule->rangeStart(Tavix::Utc);
        m_rangeEndUtc = rule->rangeEnd(Tavix::Utc);
        m_instancingUtc = rule->instancingDate(Tavix::Utc);
        m_sample = rule->sample;
    }

    // Emptied first, so recording again does not mix in the attachments of an earlier call.
    m_binaries.clear();
    for (Binary* binary : qAsConst(*todo->binaries))
        m_binaries.append(binary);
}

void EditSnapshot::restore(Todo* todo, bool withAlarm) const
{
    Tavix::StoreLocker locker;
    // Only what differs is set, so that a task left as it was is not written again. The
    // zone first: it keeps wall times and so moves the stored instants, which the recorded
    // instants then put right.
    if (todo->time_zone != m_timeZone)
        todo->setTimeZone(m_timeZone);
    // Example: the record holds 08:00 UTC in a zone two hours ahead, so 10:00 on the wall. If the
    // wall time was edited to 11:00, giving back the zone leaves 09:00 UTC, and this sets 08:00
    // again.
    if (todo->startDate(Tavix::Utc) != m_startUtc)
        todo->setStartDate(m_startUtc);
    if (todo->endDate(Tavix::Utc) != m_endUtc)
        todo->setEndDate(m_endUtc);
    if (withAlarm)
        restoreAlarm(todo);
    restoreRecurrence(todo);
    restoreBinaries(todo);
}

void EditSnapshot::restoreAlarm(Todo* todo) const
{
    // Only the first alarm is compared and put back; further ones are left as they are.
    Alarm* alarm = todo->alarms->isEmpty() ? nullptr : todo->alarms->first();
    if (!m_hadAlarm) {
        if (alarm)
            todo->removeAlarm(alarm);
        return;
    }
    // The alarm was removed since the record, so a new one gets the recorded values before it is
    // joined to the task.
    if (!alarm) {
        alarm = Pool::instance()->newAlarm();
        alarm->is_active = m_alarmActive;
        alarm->snooze = m_snooze;
        alarm->snooze_interval = m_snoozeInterval;
        alarm->setAlarmTime(m_alarmTimeUtc);
        alarm->setTodo(todo, Tavix::KeepInstant);
        alarm->modified();
        return;
    }
    // All four values must match to skip the write; one difference sets them all and calls
    // modified() once.
    if (alarm->is_active == m_alarmActive && alarm->alarmTime(Tavix::Utc) == m_alarmTimeUtc
        && alarm->snooze == m_snooze && alarm->snooze_interval == m_snoozeInterval)
        return;
    alarm->is_active = m_alarmActive;
    alarm->setAlarmTime(m_alarmTimeUtc);
    alarm->snooze = m_snooze;
    alarm->snooze_interval = m_snoozeInterval;
    alarm->modified();
}

void EditSnapshot::restoreRecurrence(Todo* todo) const
{
    Recurrence* rule = todo->recurrence;
    if (!m_recurrence) {
        // A rule the task did not have at load was made in this editing.
        if (rule)
            Pool::instance()->deleteRecurrence(rule);
        return;
    }
    const bool made = !rule;
    // The pointer is compared too, so another rule with equal values still goes through the writes
    // below.
    if (!made && rule == m_recurrence && rule->is_active == m_ruleActive && rule->repeats == m_repeats
        && rule->repeats_every == m_repeatsEvery && rule->repeats_on == m_repeatsOn
        && rule->rangeStart(Tavix::Utc) == m_rangeStartUtc && rule->rangeEnd(Tavix::Utc) == m_rangeEndUtc
        && rule->instancingDate(Tavix::Utc) == m_instancingUtc)
        return;
    if (made) {
        rule = Pool::instance()->newRecurrence();
    }
    rule->setInstancingDate(m_instancingUtc);
    rule->setActive(m_ruleActive);
    rule->setRepeats(m_repeats);
    rule->setRepeatsEvery(m_repeatsEvery);
    rule->setRepeatsOn(m_repeatsOn);
    // Only a new rule needs its sample set, and the guarded pointer is null if that task has since
    // been destroyed.
    if (made && m_sample)
        rule->setSample(m_sample, Tavix::KeepInstant);
    rule->setRangeStart(m_rangeStartUtc);
    rule->setRangeEnd(m_rangeEndUtc);
    rule->modified();
    // Joined last, when the new rule already carries all its values.
    if (made)
        todo->setRecurrence(rule);
}

void EditSnapshot::restoreBinaries(Todo* todo) const
{
    Pool* pool = Pool::instance();
    // A copy of the list, so deleting attachments can't disturb the loop that walks it.
    const QList<Binary*> now = *todo->binaries;
    for (int i = now.size() - 1; i >= 0; --i) {
        bool held = false;
        // A recorded attachment that was destroyed reads as null here and so matches none of the
        // present ones.
        for (const QPointer<Binary>& b : m_binaries)
            held = held || b == now.at(i);
        if (!held)
            pool->deleteBinary(now.at(i));
    }
    // Removed ones come back in the order they had at load.
    for (const QPointer<Binary>& b : m_binaries) {
        if (!b || todo->binaries->contains(b))
            continue;
        // One whose delete another write took to the store meanwhile stays gone.
        if (b->is_deleted)
            b->setIsDeleted(false);
        if (b->is_deleted)
            continue;
        // Asked again because setIsDeleted() ran since the first check; an attachment already back
        // in the list must not be added twice.
        if (!todo->binaries->contains(b))
            todo->addBinary(b);
    }
}
