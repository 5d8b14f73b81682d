/*
 * Tests how a recurring series is turned into occurrences: which dates a rule steps to, where the
 * query window cuts them off, what an occurrence copies from its sample and when the copies are
 * freed. Except for the skip test, which drives RecurrenceRule directly, the tests add a sample
 * with its rule to a QueryStore, set a window on the store's query and call execute. The start
 * dates are then read back from the query's results. Window bounds are instants while expected
 * dates are wall dates, so the helpers convert between the two.
 */
#include "LogCapture.h"
#include "QueryFixture.h"
#include "RecordFixture.h"
#include "RecurrenceRule.h"

#include <QTest>

#include <limits>

using namespace Tavix;

// The data tables below have columns of this type, so QMetaType must know it.
Q_DECLARE_METATYPE(QList<QDate>)

// The device runs in UTC; samples lie in "+02:00" at 00:30, so their wall dates differ
// from their UTC dates and any step taken on the wrong clock shows.
class OccurrenceTest : public QObject
{
    Q_OBJECT

private:
    const QString zone = QStringLiteral("+02:00");
    const QTime wallTime = QTime(0, 30);

    // The bare wall time of a sample. Its zone is not part of the value and goes to addSeries
    // separately.
    QDateTime wall(const QDate& date) const { return QDateTime(date, wallTime, Qt::LocalTime); }
    // The instant of a wall time in the samples' zone.
    QDateTime instant(const QDate& date, const QTime& time = QTime(0, 30)) const
    {
        // Takes the two hours of "+02:00" off: 00:30 on 2 March becomes 22:30 UTC on 1 March, one
        // calendar day earlier.
        return QDateTime(date, time, Qt::UTC).addSecs(-2 * 3600);
    }

    // Keeps the order of the results, so a test that expects several dates sets sort_order before
    // it runs the query.
    static QList<QDate> wallDates(const QList<Todo*>& tasks)
    {
        QList<QDate> dates;
        for (const Todo* task : tasks)
            dates.append(task->startDate(Stored).date());
        return dates;
    }

    // Gives a brace list its type, which the templated operator<< of a data row could not deduce.
    static QList<QDate> dates(std::initializer_list<QDate> list) { return QList<QDate>(list); }

private slots:
    void shouldStepEveryRule_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("every");
        QTest::addColumn<QString>("on");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QList<QDate>>("expected");
        const auto f = &QueryStore::flags;
        // Weekly flags: Monday at 0. Monthly by days: "0" then day k at k. By pattern: "1",
        // weeks 1-4 at 1-4, last week at 5, last day at 6, Monday to Sunday at 7-13.
        QTest::newRow("weekly mon+wed every 2") << int(Weekly) << 2 << f(7, {0, 2}) << QDate(2011, 3, 7)
            << dates({QDate(2011, 3, 9), QDate(2011, 3, 21), QDate(2011, 3, 23), QDate(2011, 4, 4)});
        // Weeks begin on Monday. Sunday 6 March still belongs to the week of 28 February, so two
        // weeks on is Monday 14 March, not 7 March.
        QTest::newRow("weekly mon every 2 from sunday") << int(Weekly) << 2 << f(7, {0}) << QDate(2011, 3, 6)
            << dates({QDate(2011, 3, 14), QDate(2011, 3, 28)});
        // An interval of 0 steps like an interval of 1, from Friday to Friday, instead of staying
        // on one date.
        QTest::newRow("weekly fri every 0") << int(Weekly) << 0 << f(7, {4}) << QDate(2011, 3, 4)
            << dates({QDate(2011, 3, 11), QDate(2011, 3, 18), QDate(2011, 3, 25)});
        QTest::newRow("daily every 3 over new year") << int(Daily) << 3 << QString() << QDate(2011, 12, 30)
            << dates({QDate(2012, 1, 2), QDate(2012, 1, 5), QDate(2012, 1, 8)});
        // The interval applies only when a month has no flagged day left: 20 January is the last
        // one there, so the next dates are 5 and 20 March, with nothing skipped between them.
        QTest::newRow("monthly days 5+20 every 2") << int(Monthly) << 2 << f(29, {5, 20}) << QDate(2011, 1, 20)
            << dates({QDate(2011, 3, 5), QDate(2011, 3, 20), QDate(2011, 5, 5), QDate(2011, 5, 20)});
        // Day 1 of January is already past on the 30th, so the series opens in February.
        QTest::newRow("monthly day 1 from 30th") << int(Monthly) << 1 << f(29, {1}) << QDate(2011, 1, 30)
            << dates({QDate(2011, 2, 1), QDate(2011, 3, 1), QDate(2011, 4, 1)});
        // 1 March 2011 is itself a Tuesday, the first of the month, so the second one, 8 March,
        // still lies ahead in the starting month.
        QTest::newRow("second tuesday") << int(Monthly) << 1 << f(14, {0, 2, 8}) << QDate(2011, 3, 1)
            << dates({QDate(2011, 3, 8), QDate(2011, 4, 12), QDate(2011, 5, 10)});
        // Starting on the second Tuesday itself uses up March, so the full interval applies and
        // June comes next.
        QTest::newRow("second tuesday every 3") << int(Monthly) << 3 << f(14, {0, 2, 8}) << QDate(2011, 3, 8)
            << dates({QDate(2011, 6, 14), QDate(2011, 9, 13), QDate(2011, 12, 13)});
        // March's fourth Monday was the 28th, two days before the start, so April opens the
        // series.
        QTest::newRow("fourth monday") << int(Monthly) << 1 << f(14, {0, 4, 7}) << QDate(2011, 3, 30)
            << dates({QDate(2011, 4, 25), QDate(2011, 5, 23), QDate(2011, 6, 27)});
        // Only the flagged weekday within the month's last seven days.
        QTest::newRow("last friday from thursday") << int(Monthly) << 1 << f(14, {0, 5, 11}) << QDate(2011, 3, 3)
            << dates({QDate(2011, 3, 25), QDate(2011, 4, 29), QDate(2011, 5, 27)});
        // The start is already March's last Friday and a step has to move forward, so April
        // follows.
        QTest::newRow("last friday from last friday") << int(Monthly) << 1 << f(14, {0, 5, 11}) << QDate(2011, 3, 25)
            << dates({QDate(2011, 4, 29), QDate(2011, 5, 27), QDate(2011, 6, 24)});
        // The current month's last day counts when it lies ahead.
        QTest::newRow("last day") << int(Monthly) << 1 << f(14, {0, 6}) << QDate(2011, 1, 10)
            << dates({QDate(2011, 1, 31), QDate(2011, 2, 28), QDate(2011, 3, 31)});
        // The step into 2013 falls back to 28 February and later steps go on from there: 2016 is a
        // leap year again, yet the series stays on the 28th.
        QTest::newRow("yearly from 29 february") << int(Yearly) << 1 << QString() << QDate(2012, 2, 29)
            << dates({QDate(2013, 2, 28), QDate(2014, 2, 28), QDate(2015, 2, 28), QDate(2016, 2, 28)});
        // Samples years old: the skip ahead lands exactly on the series.
        QTest::newRow("daily every 7 from years back") << int(Daily) << 7 << QString() << QDate(2006, 1, 2)
            << dates({QDate(2011, 3, 7), QDate(2011, 3, 14)});
        // From Tuesday 2 January 2007 to Tuesday 15 March 2011 is 219 weeks, a multiple of 3. A
        // skip that ignored the interval could land one or two weeks off.
        QTest::newRow("weekly tue+sat every 3 from years back") << int(Weekly) << 3 << f(7, {1, 5}) << QDate(2007, 1, 2)
            << dates({QDate(2011, 3, 15), QDate(2011, 3, 19), QDate(2011, 4, 5)});
        // April 2008 to March 2011 is 35 months, seven intervals of 5, so March 2011 belongs to
        // the series and August follows.
        QTest::newRow("monthly day 8 every 5 from years back") << int(Monthly) << 5 << f(29, {8}) << QDate(2008, 4, 8)
            << dates({QDate(2011, 3, 8), QDate(2011, 8, 8)});
    }

    void shouldStepEveryRule()
    {
        QFETCH(int, kind);
        QFETCH(int, every);
        QFETCH(QString, on);
        QFETCH(QDate, start);
        QFETCH(QList<QDate>, expected);
        QueryStore store;
        Recurrence* rule = store.addSeries(zone, wall(start), Repeats(kind), every, on);
        QVERIFY(rule->checkRepeats());
        Query& query = *store.query;
        // From the first expected date to the last one, both exactly: the window's ends count.
        query.active_from = instant(expected.first());
        query.active_to = instant(expected.last());
        query.occurrences_only = true;
        query.sort_order = SortType::StartDateAsc;
        query.execute();
        QCOMPARE(wallDates(*query.results), expected);
        for (const Todo* task : qAsConst(*query.results))
            QCOMPARE(task->startDate(Stored).time(), wallTime);
        // The first date of a sample that lies before the window comes out the same.
        if (start.daysTo(expected.first()) < 400) {
            // The window now takes in the sample's own date, yet the expected list stays the same:
            // a sample is not an occurrence of itself. Samples from years back are kept out, as a
            // window from their start would also bring the many dates before the expected ones.
            query.active_from = instant(start);
            query.execute();
            QCOMPARE(wallDates(*query.results), expected);
        }
        // The public step agrees, keeping the time of day and the time spec.
        const QDateTime before(expected.first().addDays(-1), QTime(13, 5), Qt::UTC);
        // The day before the first expected date need not belong to the series, so only a lower
        // bound holds for every row. In the daily row it is 1 January 2012, and two steps of 3
        // days give 7 January, a date the series itself never has.
        const QDateTime next = query.nextOccurance(rule, query.nextOccurance(rule, before));
        QVERIFY(next.date() >= expected.first());
        QCOMPARE(next.time(), QTime(13, 5));
        QCOMPARE(next.timeSpec(), Qt::UTC);
    }

    // Old samples are skipped ahead, not stepped through: the skip must land on a date of
    // the series, never beyond the target, and close enough to it that few steps remain.
    void shouldSkipOnlyToDatesOfTheSeries_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("every");
        QTest::addColumn<QString>("on");
        QTest::addColumn<QDate>("start");
        const auto f = &QueryStore::flags;
        QTest::newRow("daily every 3") << int(Daily) << 3 << QString() << QDate(2006, 1, 2);
        QTest::newRow("weekly tue+sat every 3") << int(Weekly) << 3 << f(7, {1, 5}) << QDate(2007, 1, 2);
        QTest::newRow("monthly days 1+15 every 2") << int(Monthly) << 2 << f(29, {1, 15}) << QDate(2008, 4, 8);
        QTest::newRow("first and third monday") << int(Monthly) << 1 << f(14, {0, 1, 7, 9}) << QDate(2007, 5, 20);
        QTest::newRow("second tue+thu every 3") << int(Monthly) << 3 << f(14, {0, 2, 8, 10}) << QDate(2008, 1, 1);
        QTest::newRow("fourth sunday every 2") << int(Monthly) << 2 << f(14, {0, 4, 13}) << QDate(2007, 2, 26);
        QTest::newRow("last friday every 2") << int(Monthly) << 2 << f(14, {0, 5, 11}) << QDate(2008, 1, 31);
        QTest::newRow("last sat+sun") << int(Monthly) << 1 << f(14, {0, 5, 12, 13}) << QDate(2007, 6, 3);
        QTest::newRow("last day every 5") << int(Monthly) << 5 << f(14, {0, 6}) << QDate(2008, 2, 10);
        // The start is already the last day of January, so the series has to open on 28 February
        // 2007.
        QTest::newRow("last day from the last day") << int(Monthly) << 1 << f(14, {0, 6}) << QDate(2007, 1, 31);
        QTest::newRow("yearly every 2") << int(Yearly) << 2 << QString() << QDate(2007, 7, 14);
        QTest::newRow("yearly from 29 february") << int(Yearly) << 1 << QString() << QDate(2008, 2, 29);
        // Every fourth year from 2004 is a leap year throughout the tested span, so this series
        // keeps 29 February, while the yearly one above drops to the 28th.
        QTest::newRow("yearly every 4 from 29 february") << int(Yearly) << 4 << QString() << QDate(2004, 2, 29);
    }

    void shouldSkipOnlyToDatesOfTheSeries()
    {
        QFETCH(int, kind);
        QFETCH(int, every);
        QFETCH(QString, on);
        QFETCH(QDate, start);
        // A rule with no store behind it. The repeat fields are set by hand, and checkRepeats has
        // to accept them before a RecurrenceRule is built from them.
        Recurrence recurrence(nullptr);
        recurrence.repeats = Repeats(kind);
        recurrence.repeats_every = every;
        recurrence.repeats_on = on;
        QVERIFY(recurrence.checkRepeats());
        const RecurrenceRule rule(recurrence);
        const QDate first = rule.next(start);
        QList<QDate> series;
        // Steps through the series one date at a time, as the reference for the skips. It runs a
        // year past the last target, so a skip that lands a little beyond its target is still
        // found here and then fails the comparison with the target. An invalid date would end the
        // loop early.
        for (QDate date = first; date.isValid() && date.year() < 2031; date = rule.next(date))
            series.append(date);
        // 23 days is three weeks and two days, so the targets move through the weekdays and the
        // days of the month and fall before, on and after dates of the series.
        for (QDate target = first; target.year() < 2030; target = target.addDays(23)) {
            const QDate skipped = rule.skipTowards(first, target);
            // indexOf gives -1 for a date outside the series, which is how a skip that lost the
            // rhythm of the interval shows up.
            const int at = series.indexOf(skipped);
            QVERIFY2(at >= 0, qPrintable(skipped.toString(Qt::ISODate) + QLatin1String(" is not in the series")));
            QVERIFY(skipped == first || skipped <= target);
            // The dates left to step through lie within two periods of the target.
            int left = 0;
            while (at + left + 1 < series.size() && series.at(at + left + 1) <= target)
                ++left;
            // A month has at most 31 dates and a week fewer, so two periods leave at most 62
            // steps.
            QVERIFY2(left <= 2 * 31, qPrintable(QStringLiteral("%1 steps left to %2").arg(left).arg(target.toString(Qt::ISODate))));
            // Bounds the distance in days as well, because a yearly rule has few dates and could
            // pass the step count from far away. The longest period sets the limit: for every 4
            // years it is 2 * 366 * 4 = 2928 days.
            QVERIFY(skipped.daysTo(target) <= 2 * 366 * every);
        }
    }

    void shouldKeepWindowEnds_data()
    {
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QList<QDate>>("expected");
        // A daily series from 1 March; each case puts one bound exactly on an occurrence.
        QTest::newRow("active_to") << QStringLiteral("active_to") << dates({QDate(2011, 3, 2), QDate(2011, 3, 3)});
        QTest::newRow("range end") << QStringLiteral("range_end") << dates({QDate(2011, 3, 2), QDate(2011, 3, 3)});
        // A start bound on 3 March at 00:30 keeps the occurrence of that very instant, as the end
        // bounds above do.
        QTest::newRow("range start") << QStringLiteral("range_start") << dates({QDate(2011, 3, 3), QDate(2011, 3, 4), QDate(2011, 3, 5)});
        QTest::newRow("instancing date") << QStringLiteral("instancing") << dates({QDate(2011, 3, 4), QDate(2011, 3, 5)});
        // The instancing date of 6 March lies past the window's end on 5 March, so no occurrence
        // can satisfy both.
        QTest::newRow("instancing after window") << QStringLiteral("instancing_late") << QList<QDate>();
        // The occurrence of 4 March starts one millisecond before this bound and drops out, which
        // leaves 5 March alone.
        QTest::newRow("one millisecond past") << QStringLiteral("instancing_past") << dates({QDate(2011, 3, 5)});
    }

    void shouldKeepWindowEnds()
    {
        QFETCH(QString, bound);
        QFETCH(QList<QDate>, expected);
        QueryStore store;
        Recurrence* rule = store.addSeries(zone, wall(QDate(2011, 3, 1)), Daily, 1);
        Query& query = *store.query;
        // Without a further bound this window holds the occurrences of 2, 3, 4 and 5 March. It
        // opens at midnight wall time, after the sample's own start on 1 March, and each case then
        // narrows it from one side.
        query.active_from = instant(QDate(2011, 3, 2), QTime(0, 0));
        query.active_to = instant(QDate(2011, 3, 5), QTime(23, 59));
        query.occurrences_only = true;
        query.sort_order = SortType::StartDateAsc;
        if (bound == QLatin1String("active_to"))
            query.active_to = instant(QDate(2011, 3, 3));
        else if (bound == QLatin1String("range_end"))
            rule->range_end = instant(QDate(2011, 3, 3));
        else if (bound == QLatin1String("range_start"))
            rule->range_start = instant(QDate(2011, 3, 3));
        else if (bound == QLatin1String("instancing"))
            rule->instancing_date = instant(QDate(2011, 3, 4));
        else if (bound == QLatin1String("instancing_late"))
            rule->instancing_date = instant(QDate(2011, 3, 6));
        else if (bound == QLatin1String("instancing_past"))
            rule->instancing_date = instant(QDate(2011, 3, 4)).addMSecs(1);
        query.execute();
        QCOMPARE(wallDates(*query.results), expected);
    }

    void shouldMakeOnlyTheNextWithNextOnly()
    {
        QueryStore store;
        store.addSeries(zone, wall(QDate(2011, 3, 1)), Daily, 1);
        Query& query = *store.query;
        query.active_from = instant(QDate(2011, 3, 2));
        query.active_to = instant(QDate(2011, 3, 4));
        query.occurrences_only = true;
        // The window holds three occurrences, on 2, 3 and 4 March; with next_only the query stops
        // after the earliest.
        query.next_only = true;
        query.execute();
        QCOMPARE(wallDates(*query.results), dates({QDate(2011, 3, 2)}));
    }

    void shouldMakeNothingForRulesThatDoNotRepeat_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("on");
        QTest::addColumn<bool>("active");
        // The text has the right length for a week but flags no weekday, so there is no date to
        // step to.
        QTest::newRow("refused weekly text") << int(Weekly) << QStringLiteral("0000000") << true;
        // Selects the pattern form but carries no flags for weeks or weekdays.
        QTest::newRow("refused monthly text") << int(Monthly) << QStringLiteral("1") << true;
        QTest::newRow("unknown kind") << 9 << QString() << true;
        QTest::newRow("no repeat") << int(NoRepeat) << QString() << true;
        // A valid daily rule that is kept from producing anything by is_active alone.
        QTest::newRow("inactive") << int(Daily) << QString() << false;
    }

    void shouldMakeNothingForRulesThatDoNotRepeat()
    {
        QFETCH(int, kind);
        QFETCH(QString, on);
        QFETCH(bool, active);
        QueryStore store;
        Recurrence* rule = store.addSeries(zone, wall(QDate(2011, 3, 1)), Repeats(kind), 1, on);
        rule->is_active = active;
        Query& query = *store.query;
        query.active_from = instant(QDate(2011, 3, 1));
        query.active_to = instant(QDate(2012, 3, 1));
        query.occurrences_only = true;
        LogCapture log;
        query.execute(); // ends: a refused rule yields no date to step from
        QVERIFY(query.results->isEmpty());
        // The inactive rule is left out of this check, because its repeat fields are valid and the
        // test makes no demand on stepping it directly.
        if (active)
            QVERIFY(!query.nextOccurance(rule, instant(QDate(2011, 3, 1))).isValid());
        // The rule lists the occurrences made from it, so an empty list shows that none were
        // created and then merely filtered out of the results.
        QVERIFY(rule->todos->isEmpty());
    }

    void shouldEndSeriesThatLeaveTheCalendar_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("every");
        QTest::addColumn<QString>("on");
        QTest::addColumn<QList<QDate>>("expected");
        const auto f = &QueryStore::flags;
        // The largest interval an int can hold: multiplying it by 7, or adding it to a month or
        // year number, overflows int arithmetic.
        const int most = std::numeric_limits<int>::max();
        QTest::newRow("daily") << int(Daily) << most << QString() << QList<QDate>();
        // 1 March 2011 is a Tuesday. Thursday 3 March lies in the same week and needs no interval,
        // so it still comes; the step after it leaves the calendar. The monthly rows below keep
        // one date in March for the same reason.
        QTest::newRow("weekly") << int(Weekly) << most << f(7, {0, 3}) << dates({QDate(2011, 3, 3)});
        QTest::newRow("monthly by days") << int(Monthly) << most << f(29, {1, 9}) << dates({QDate(2011, 3, 9)});
        QTest::newRow("second tuesday") << int(Monthly) << most << f(14, {0, 2, 8}) << dates({QDate(2011, 3, 8)});
        QTest::newRow("last friday") << int(Monthly) << most << f(14, {0, 5, 11}) << dates({QDate(2011, 3, 25)});
        QTest::newRow("last day") << int(Monthly) << most << f(14, {0, 6}) << dates({QDate(2011, 3, 31)});
        // A yearly rule has no second date inside its starting period, so the very first step
        // already uses the huge interval and nothing comes.
        QTest::newRow("yearly") << int(Yearly) << most << QString() << QList<QDate>();
        // The target year still fits in an int, but lies beyond the roughly 292 million years that
        // a 64-bit count of milliseconds can span.
        QTest::newRow("yearly every 300 million") << int(Yearly) << 300000000 << QString() << QList<QDate>();
        // A large but possible step: 2011 + 5000 gives 7011, inside the window, and the next,
        // 12011, is past its end.
        QTest::newRow("yearly every 5000") << int(Yearly) << 5000 << QString() << dates({QDate(7011, 3, 1)});
    }

    // Steps too large for the calendar end the series; they never wrap around to dates
    // inside the window.
    void shouldEndSeriesThatLeaveTheCalendar()
    {
        QFETCH(int, kind);
        QFETCH(int, every);
        QFETCH(QString, on);
        QFETCH(QList<QDate>, expected);
        QueryStore store;
        Recurrence* rule = store.addSeries(zone, wall(QDate(2011, 3, 1)), Repeats(kind), every, on);
        const QDateTime lastDay(QDate(9999, 12, 31), QTime(23, 59), Qt::UTC);
        // The rule's own end is moved out together with the window's, so neither cuts the series
        // short and a date that wrapped around would have nearly 8000 years in which to show up.
        rule->range_end = lastDay;
        Query& query = *store.query;
        query.active_from = instant(QDate(2011, 3, 1));
        query.active_to = lastDay;
        query.occurrences_only = true;
        query.execute();
        QCOMPARE(wallDates(*query.results), expected);
        // Stepping from the last day of the year 9999 must give an invalid date for every row,
        // including the 5000-year rule, whose next year would be 14999.
        QVERIFY(!query.nextOccurance(rule, QDateTime(QDate(9999, 12, 31), QTime(8, 0))).isValid());
    }

    void shouldWarnWithoutActiveInterval()
    {
        QueryStore store;
        store.addSeries(zone, wall(QDate(2011, 3, 1)), Daily, 1);
        store.addTodo(QDateTime(QDate(2011, 3, 1), QTime(9, 0), Qt::UTC));
        Query& query = *store.query;
        // Only the start is set. With active_to left unset the interval is incomplete, and an
        // open-ended series could not be expanded.
        query.active_from = instant(QDate(2011, 3, 1));
        query.with_recurring = true;
        LogCapture log;
        // The refusal is reported through the return value here, while execute below meets the
        // same condition, goes on and returns the ordinary tasks.
        QVERIFY(!query.computeRecurringTodos());
        query.execute();
        QVERIFY(log.contains(QStringLiteral("[WARNING ] Can't query recurring todos, set the active query interval first!")));
        QCOMPARE(query.results->size(), 1); // the pool's task still comes
        QVERIFY(query.occurrences->isEmpty());
    }

    void shouldCopyTheSampleIntoOccurrences()
    {
        QueryStore store;
        // Weekly on Tuesdays from Tuesday 1 March: the window up to 31 March holds 8, 15, 22 and
        // 29 March, the four results counted below.
        Recurrence* rule = store.addSeries(zone, wall(QDate(2011, 3, 1)), Weekly, 1, QueryStore::flags(7, {1}));
        Todo* sample = rule->sample;
        sample->status = 3;
        sample->note = QStringLiteral("Call Anna");
        sample->format_string = QStringLiteral("%0% %1%");
        FieldType* action = store.addType(0, QStringLiteral("Action"));
        FieldType* contact = store.addType(1, QStringLiteral("Contact"));
        Field* call = QueryStore::addField(sample, action, QStringLiteral("Call"));
        call->setDbId(QStringLiteral("db-7"));
        Field* anna = QueryStore::addField(sample, contact, QStringLiteral("Anna"));
        anna->setContactId(QStringLiteral("contact-42"));
        auto* alarm = new Alarm(nullptr);
        alarm->setTodo(sample);
        // The alarm is placed relative to the start, 15 minutes ahead. A copy has to keep that
        // distance, not this absolute time, or all the occurrences would ring on the sample's day.
        alarm->setAlarmTime(sample->start_date.addSecs(-15 * 60));
        alarm->is_active = true;
        alarm->snooze = 2;
        alarm->snooze_interval = 10;
        // An attached binary stays with the sample; the occurrences are expected to have none.
        auto* binary = new Binary(nullptr);
        binary->setTodo(sample);

        Query& query = *store.query;
        query.active_from = instant(QDate(2011, 3, 1));
        query.active_to = instant(QDate(2011, 3, 31));
        query.occurrences_only = true;
        query.execute();
        QCOMPARE(query.results->size(), 4);
        for (const Todo* task : qAsConst(*query.results)) {
            // An occurrence exists in memory only: it has no connector and no id of its own, and
            // it is not a sample from which further occurrences could be made.
            QVERIFY(!task->connector());
            QVERIFY(!task->is_sample);
            QCOMPARE(task->todo_id, UnsetId);
            QCOMPARE(task->time_zone, zone);
            QCOMPARE(task->status, 3);
            QCOMPARE(task->note, sample->note);
            QCOMPARE(task->format_string, sample->format_string);
            QCOMPARE(task->recurrence, rule);
            // The end moves along with the start, so each occurrence keeps a length of one hour.
            QCOMPARE(task->start_date.secsTo(task->end_date), 3600);
            QVERIFY(task->binaries->isEmpty());
            QCOMPARE(task->fields->size(), 2);
            QCOMPARE(task->fields->at(0)->field_type, action);
            QCOMPARE(task->fields->at(0)->value, QStringLiteral("Call"));
            QCOMPARE(task->fields->at(0)->db_id, QStringLiteral("db-7"));
            QCOMPARE(task->fields->at(1)->field_type, contact);
            QCOMPARE(task->fields->at(1)->contact_id, QStringLiteral("contact-42"));
            QCOMPARE(task->alarms->size(), 1);
            const Alarm* copy = task->alarms->first();
            QCOMPARE(copy->alarm_time.secsTo(task->start_date), 15 * 60);
            QVERIFY(copy->is_active);
            QCOMPARE(copy->snooze, 2);
            QCOMPARE(copy->snooze_interval, 10);
        }
        // A second run replaces the copies instead of piling them up.
        const int instances = rule->todos->size();
        // A field type lists the fields that use it across tasks: the sample's one plus one for
        // each of the four occurrences makes 5.
        const int actionFields = action->fields->size();
        QCOMPARE(instances, 4);
        QCOMPARE(actionFields, 5);
        query.execute();
        query.execute();
        QCOMPARE(rule->todos->size(), instances);
        QCOMPARE(action->fields->size(), actionFields);
        QCOMPARE(contact->fields->size(), actionFields);
        // Destroying the query frees its occurrences, which must also take themselves off the
        // lists of the rule and the field types; otherwise those lists would hold dangling
        // pointers. The local reference to the query and its results must not be used after this.
        store.query.reset();
        QVERIFY(rule->todos->isEmpty());
        QCOMPARE(action->fields->size(), 1);
    }

    // A deleted field type remembers the fields it took along, the occurrences' copies
    // among them; freeing the occurrences must leave it nothing to bring back.
    void shouldLeaveADeletedFieldTypeNoCopiesToUndelete()
    {
        QueryStore store;
        Recurrence* rule = store.addSeries(zone, wall(QDate(2011, 3, 1)), Daily, 1);
        FieldType* action = store.addType(0, QStringLiteral("Action"));
        Field* call = QueryStore::addField(rule->sample, action, QStringLiteral("Call"));
        Query& query = *store.query;
        query.active_from = instant(QDate(2011, 3, 2));
        query.active_to = instant(QDate(2011, 3, 4));
        query.occurrences_only = true;
        query.execute();
        // The sample's field and the copies in the occurrences of 2, 3 and 4 March.
        QCOMPARE(action->fields->size(), 4);
        // Deleting the type moves all four fields from fields to removed_fields, from where
        // undeleting puts them back.
        action->setIsDeleted(true);
        QVERIFY(action->fields->isEmpty());
        query.execute(); // frees the copies the type took along
        // Only the sample's field is left to restore. A freed copy still listed here would be
        // brought back as a dangling pointer.
        QCOMPARE(action->removed_fields->size(), 1);
        action->setIsDeleted(false);
        QCOMPARE(*action->fields, QList<Field*>({call}));
        // Restoring has to rejoin the field to its task as well as to its type, since the next run
        // copies the fields it finds on the sample.
        QCOMPARE(call->todo, rule->sample);
        query.execute();
        QCOMPARE(action->fields->size(), 4);
    }
};

QTEST_GUILESS_MAIN(OccurrenceTest)
#include "occurrencetest.moc"
