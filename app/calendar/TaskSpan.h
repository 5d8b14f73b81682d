#ifndef TAVIX_TASKSPAN_H
#define TAVIX_TASKSPAN_H

#include <QDateTime>
#include <QString>
#include <QVector>

#include <limits>

namespace Tavix {
class Todo;
}

// A task with its start and end as wall times of its own zone, in milliseconds since
// 1970-01-01 00:00 of that wall clock (so that comparing and stepping them costs no
// local-time conversion and no QDateTime), worked out once per task list and shared by
// every day of the period.
struct TaskSpan
{
    // The value of a task's missing date: before every other.
    static constexpr qint64 NoTime = std::numeric_limits<qint64>::min();

    Tavix::Todo* todo = nullptr;
    qint64 startMs = NoTime;
    qint64 endMs = NoTime;
    // The task's end is the no-date value of a task without dates.
    bool undated = false;
    // The bytes after the flag, held at zero: the spans of the same tasks at the same times
    // are the same bytes, and a list of them is compared as one block.
    char zero[sizeof(qint64) - sizeof(bool)] = {};

    // The days of start and end (invalid for a missing date). Worked out from the times,
    // so that a crowded day's tens of thousands of spans take less memory.
    QDate startDay() const { return startMs == NoTime ? QDate() : QDate::fromJulianDay(julianDayOf(startMs)); }
    QDate endDay() const { return endMs == NoTime ? QDate() : QDate::fromJulianDay(julianDayOf(endMs)); }

    // The wall time of a day's first instant, in the milliseconds of the spans; and the
    // Julian day of a wall time. A list of tens of thousands of spans is sorted into days
    // by comparing these, with no date made for each span.
    static qint64 midnightOf(const QDate& day) { return (day.toJulianDay() - EpochJulianDay) * MsPerDay; }
    static qint64 julianDayOf(qint64 ms)
    {
        const qint64 days = ms >= 0 ? ms / MsPerDay : -((-ms + MsPerDay - 1) / MsPerDay);
        return days + EpochJulianDay;
    }

    // The spans of a list, in its order. Titles are read only by what shows them (a block
    // when it is first painted, a bar of the band): most tasks of a week lie out of sight.
    // Told in the same pass, where onlyDay is given: the Julian day that every span lies
    // within as a block of its own, uncut (hasWholeBlockOn that day), else NoTime. The days
    // and bands handed such a list (a crowded hour's) take it or leave it whole, with no
    // pass of their own over its spans.
    static QVector<TaskSpan> of(const QList<Tavix::Todo*>* list, qint64* onlyDay = nullptr);

    // The wall time of the start within its day (midnight for a missing start).
    QTime startTimeOfDay() const;

    bool touches(const QDate& first, const QDate& last) const
    {
        return startDay() <= last && endDay() >= first;
    }
    // The same for the days from the midnight dayFrom to the midnight dayTo.
    bool touches(qint64 dayFrom, qint64 dayTo) const { return startMs < dayTo && endMs >= dayFrom; }

    // A task of a whole day or more (a day's 00:00 to 23:59, a trip over several days) or
    // without dates: it has a bar in the band above the hours, no block in the columns.
    bool inBand() const
    {
        if (undated)
            return true;
        if (startMs == NoTime || endMs == NoTime)
            return false;
        return (endMs - startMs) / 1000 >= WholeDaySeconds;
    }
    // The part of a task with times that falls on one day, cut at the day's midnights (a
    // task from 22:00 to 02:00 has a part on each day). Empty when the task leaves no
    // time on that day; a task without length keeps its one instant.
    bool hasPartOn(const QDate& day) const;
    TaskSpan partOn(const QDate& day) const;
    // A block on the day from the midnight dayFrom to the midnight dayTo: a task with times
    // that touches the day, leaves a part on it and is not in the band.
    bool hasBlockOn(qint64 dayFrom, qint64 dayTo) const
    {
        if (!touches(dayFrom, dayTo) || inBand())
            return false;
        if (startMs >= dayFrom && endMs < dayTo)
            return true;
        return startMs == endMs ? startMs >= dayFrom : endMs > dayFrom;
    }

    // The common case of the above, told in a few comparisons: a task with times that starts
    // and ends in order within the day and lasts less than a whole day. Its block is the
    // task as it is, uncut.
    bool hasWholeBlockOn(qint64 dayFrom, qint64 dayTo) const
    {
        return startMs >= dayFrom && endMs >= startMs && endMs < dayTo && !undated
            && endMs - startMs < WholeDaySeconds * 1000;
    }

private:
    static constexpr qint64 MsPerDay = 24 * 3600 * 1000;
    // The Julian day of 1970-01-01.
    static constexpr qint64 EpochJulianDay = 2440588;
    // From a day's 00:00 to its 23:59 is a whole day.
    static constexpr qint64 WholeDaySeconds = 24 * 3600 - 60;
};

// Moved as bytes: a crowded day's list grows by tens of thousands of spans.
Q_DECLARE_TYPEINFO(TaskSpan, Q_MOVABLE_TYPE);

#endif
