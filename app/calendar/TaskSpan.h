#ifndef TAVIX_TASKSPAN_H
#define TAVIX_TASKSPAN_H

#include <QDateTime>
#include <QString>
#include <QVector>

namespace Tavix {
class Todo;
}

// A task with its start and end as wall times of its own zone (UTC-labelled values, so
// that comparing and stepping them costs no local-time conversion), worked out once per
// task list and shared by every day of the period.
struct TaskSpan
{
    Tavix::Todo* todo = nullptr;
    QDateTime start;
    QDateTime end;
    // The days of start and end, read once: every day of the period asks for them.
    QDate startDay;
    QDate endDay;
    // The title names a time of day (" h:mm"), so the task gets a block in an hour column.
    bool titleNamesTime = false;
    // The task's display title (readableFormatString()), read when the titles are looked at.
    QString title;
    // The task's end is the no-date value of a task without dates.
    bool undated = false;

    // The spans of a list, in its order. With checkTitles, the titles of tasks that lie
    // within one day are looked at for a time of day.
    static QVector<TaskSpan> of(const QList<Tavix::Todo*>* list, bool checkTitles);

    bool touches(const QDate& first, const QDate& last) const
    {
        return startDay <= last && endDay >= first;
    }
    bool withinDay(const QDate& day) const { return startDay == day && endDay == day; }

    // Whether a title names a time of day: a blank, one or two digits, a colon and two digits.
    static bool namesTimeOfDay(const QString& title);
};

#endif
