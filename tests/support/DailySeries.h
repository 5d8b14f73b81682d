#pragma once
// A daily recurring task written through the pool: the sample starts at `first` for half an
// hour in `zone`, the rule runs a year from then and was last instanced at `instanced`.
// For tests that link the store library.
#include "Pool.h"
#include "Recurrence.h"
#include "Todo.h"

inline Tavix::Recurrence* addDailySeries(Tavix::Pool& pool, const QString& note, const QString& zone,
                                         const QDateTime& first, const QDateTime& instanced)
{
    Tavix::Todo* sample = pool.newSample();
    sample->note = note;
    sample->setTimeZone(zone);
    sample->setStartDate(first);
    sample->setEndDate(first.addSecs(1800));
    Tavix::Recurrence* rule = pool.newRecurrence();
    rule->is_active = true;
    rule->repeats = Tavix::Daily;
    rule->repeats_every = 1;
    rule->setSample(sample);
    rule->range_start = first;
    rule->range_end = first.addYears(1);
    rule->instancing_date = instanced;
    return rule;
}
