#include "RecurrenceRule.h"

#include "Recurrence.h"
#include "TavixLog.h"

namespace Tavix {

namespace {

// Days 1-7 are week 1 of their month, days 29-31 week 5.
int weekOfMonth(const QDate& date)
{
    return (date.day() - 1) / 7 + 1;
}

QDate firstOfMonth(const QDate& date)
{
    return QDate(date.year(), date.month(), 1);
}

QDate lastOfMonth(const QDate& date)
{
    return QDate(date.year(), date.month(), date.daysInMonth());
}

int monthIndex(const QDate& date)
{
    return date.year() * 12 + date.month() - 1;
}

// Floor division, also for a negative dividend.
qint64 floorDiv(qint64 value, qint64 divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// Series end with the calendar's last day that a stored date can hold.
const QDate lastDate(9999, 12, 31);

// A larger step leaves the calendar from any date, whether it counts days, weeks,
// months or years; capping it keeps the date arithmetic far from overflowing.
constexpr int largestStep = 4000000;

} // namespace

RecurrenceRule::RecurrenceRule(const Recurrence& recurrence)
{
    if (!recurrence.checkRepeats())
        return;
    m_every = qBound(1, recurrence.repeats_every, largestStep);
    const QString& on = recurrence.repeats_on;
    auto flag = [&on](int at) { return at < on.size() && on.at(at) == QLatin1Char('1'); };
    switch (recurrence.repeats) {
    case NoRepeat:
        return;
    case Daily:
        m_kind = EveryDays;
        return;
    case Weekly:
        for (int day = 1; day <= 7; ++day) {
            if (flag(day - 1))
                m_weekdays |= 1u << day;
        }
        m_kind = EveryWeeks;
        return;
    case Monthly:
        if (!flag(0)) {
            for (int day = 1; day <= 28; ++day) {
                if (flag(day))
                    m_monthDays |= 1u << day;
            }
            m_kind = MonthDays;
            return;
        }
        for (int day = 1; day <= 7; ++day) {
            if (flag(day + 6))
                m_weekdays |= 1u << day;
        }
        // A text that names a week but no weekday is accepted only as a last-day rule.
        if (m_weekdays) {
            for (int week = 1; week <= 4 && m_kind == NoSteps; ++week) {
                if (flag(week)) {
                    m_week = week;
                    m_kind = MonthWeek;
                }
            }
            if (m_kind == NoSteps && flag(5))
                m_kind = MonthLastWeek;
        }
        if (m_kind == NoSteps && flag(6))
            m_kind = MonthLastDay;
        return;
    case Yearly:
        m_kind = EveryYears;
        return;
    }
    tError() << "Invalid recurring todo query!";
}

QDate RecurrenceRule::next(const QDate& date) const
{
    const QDate found = step(date);
    return found.isValid() && found <= lastDate ? found : QDate();
}

QDate RecurrenceRule::step(const QDate& date) const
{
    if (!date.isValid() || date > lastDate)
        return QDate();
    switch (m_kind) {
    case NoSteps:
        return QDate();
    case EveryDays:
        return date.addDays(m_every);
    case EveryWeeks:
        return nextWeekly(date);
    case MonthDays:
        return nextMonthDay(date);
    case MonthWeek:
        return nextMonthWeek(date);
    case MonthLastWeek:
        return nextMonthLastWeek(date);
    case MonthLastDay:
        return nextMonthLastDay(date);
    case EveryYears:
        // From 29 February a year on is 28 February.
        return date.addYears(m_every);
    }
    return QDate();
}

QDate RecurrenceRule::firstFlaggedFrom(const QDate& start) const
{
    QDate day = start;
    for (int i = 0; i < 6 && !isWeekdayFlagged(day); ++i)
        day = day.addDays(1);
    return day;
}

QDate RecurrenceRule::nextWeekly(const QDate& date) const
{
    // On to the next flagged weekday; crossing into a new week skips the weeks in between.
    QDate day = date;
    bool passedMonday = false;
    for (int i = 0; i < 7; ++i) {
        day = day.addDays(1);
        if (day.dayOfWeek() == Qt::Monday)
            passedMonday = true;
        if (isWeekdayFlagged(day))
            break;
    }
    if (passedMonday && m_every >= 2)
        return day.addDays(7 * qint64(m_every - 1));
    return day;
}

QDate RecurrenceRule::nextMonthDay(const QDate& date) const
{
    // Only days 1 to 28 can be flagged, so a month is left from its 28th on.
    QDate day = date;
    bool wrapped = false;
    for (int i = 0; i < 28; ++i) {
        if (day.day() >= 28) {
            day = firstOfMonth(day).addMonths(1);
            wrapped = true;
        } else {
            day = day.addDays(1);
        }
        if (m_monthDays & (1u << day.day()))
            break;
    }
    if (wrapped && m_every >= 2)
        return day.addMonths(m_every - 1);
    return day;
}

QDate RecurrenceRule::nextMonthWeek(const QDate& date) const
{
    const int weekStart = 7 * m_week - 6;
    QDate day = date;
    bool passed;
    if (weekOfMonth(day) < m_week) {
        day = QDate(day.year(), day.month(), weekStart);
        if (isWeekdayFlagged(day))
            return day;
        passed = false;
    } else {
        passed = weekOfMonth(day) > m_week;
    }
    const int week = weekOfMonth(day);
    int i = 1;
    for (; i <= 7; ++i) {
        const QDate candidate = day.addDays(i);
        if (weekOfMonth(candidate) != week || candidate.month() != day.month())
            passed = true;
        if (isWeekdayFlagged(candidate))
            break;
    }
    if (!passed)
        return day.addDays(i);
    // The first flagged weekday of the same week some months on.
    return firstFlaggedFrom(QDate(day.year(), day.month(), weekStart).addMonths(m_every));
}

QDate RecurrenceRule::nextMonthLastWeek(const QDate& date) const
{
    // Only the month's last seven days count: the next flagged one of them in this month,
    // else the first flagged one among the last seven days some months on.
    const QDate last = lastOfMonth(date);
    QDate day = qMax(date.addDays(1), last.addDays(-6));
    for (; day <= last; day = day.addDays(1)) {
        if (isWeekdayFlagged(day))
            return day;
    }
    return firstFlaggedFrom(lastOfMonth(firstOfMonth(date).addMonths(m_every)).addDays(-6));
}

QDate RecurrenceRule::nextMonthLastDay(const QDate& date) const
{
    // This month's last day while it is still ahead, else the last day some months on.
    const QDate last = lastOfMonth(date);
    if (date < last)
        return last;
    return lastOfMonth(firstOfMonth(date).addMonths(m_every));
}

QDate RecurrenceRule::firstInMonth(const QDate& anyDay) const
{
    switch (m_kind) {
    case MonthWeek:
        return firstFlaggedFrom(QDate(anyDay.year(), anyDay.month(), 7 * m_week - 6));
    case MonthLastWeek:
        return firstFlaggedFrom(lastOfMonth(anyDay).addDays(-6));
    case MonthLastDay:
        return lastOfMonth(anyDay);
    default:
        return QDate();
    }
}

QDate RecurrenceRule::skipTowards(const QDate& occurrence, const QDate& target) const
{
    if (!occurrence.isValid() || !target.isValid() || target <= occurrence)
        return occurrence;
    // Daily and weekly series repeat every N days or N weeks from any of their dates, and
    // a series by days of the month every N months (its days are 1 to 28, so no month
    // step ever clamps).
    switch (m_kind) {
    case EveryDays:
    case EveryWeeks: {
        const qint64 period = m_kind == EveryDays ? m_every : 7 * qint64(m_every);
        return occurrence.addDays(floorDiv(occurrence.daysTo(target), period) * period);
    }
    case MonthDays: {
        qint64 periods = floorDiv(monthIndex(target) - monthIndex(occurrence), m_every);
        QDate skipped = occurrence.addMonths(int(periods * m_every));
        if (skipped > target && periods > 0)
            skipped = occurrence.addMonths(int((periods - 1) * m_every));
        return skipped.isValid() ? skipped : occurrence;
    }
    case MonthWeek:
    case MonthLastWeek:
    case MonthLastDay: {
        // These series visit every Nth month from an occurrence's month, and each visit
        // starts on the month's first matching day: skip to such a first day.
        const qint64 periods = floorDiv(monthIndex(target) - monthIndex(occurrence), m_every);
        for (qint64 back = periods; back > 0; --back) {
            const QDate skipped = firstInMonth(firstOfMonth(occurrence).addMonths(int(back * m_every)));
            if (skipped.isValid() && skipped <= target && skipped > occurrence)
                return skipped;
            if (back + 1 < periods)
                break;
        }
        return occurrence;
    }
    case EveryYears: {
        // From 29 February a series falls to 28 February in its first year without one and
        // keeps that day: step through the leap years until then.
        QDate from = occurrence;
        while (from.month() == 2 && from.day() == 29) {
            const QDate next = step(from);
            if (!next.isValid() || next > target)
                return from;
            from = next;
        }
        const qint64 periods = floorDiv(target.year() - from.year(), m_every);
        for (qint64 back = periods; back > 0 && back + 2 > periods; --back) {
            const QDate skipped = from.addYears(int(back * m_every));
            if (skipped.isValid() && skipped <= target)
                return skipped;
        }
        return from;
    }
    case NoSteps:
        break;
    }
    return occurrence;
}

} // namespace Tavix
