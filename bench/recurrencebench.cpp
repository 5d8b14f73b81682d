// Occurrence pages of 100 recurring series of mixed kinds (samples 1 to 5 years old): the
// task store's month page (December 2026) and week page (one week of it) against
// KCalendarCore expanding the same rules over the same windows with its ordered
// OccurrenceIterator, in the same process. Both sides must find the same occurrences.
// The program runs itself once under TZ=UTC and once under TZ=Europe/Berlin.
// Usage: recurrencebench [runs]     (recurrencebench --zone <runs> is the child)
#include "BenchSupport.h"
#include "Pool.h"
#include "Query.h"
#include "Recurrence.h"
#include "SqliteConnector.h"
#include "TavixTypes.h"
#include "Todo.h"

#include <KCalendarCore/Event>
#include <KCalendarCore/MemoryCalendar>
#include <KCalendarCore/OccurrenceIterator>
#include <KCalendarCore/Recurrence>

#include <QBitArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>
#include <functional>
#include <vector>

using namespace Tavix;

namespace {

// Times two expansions of one set of series and fails when their counts differ. The parent process
// starts itself once per zone and turns any child failure into its exit status. Each child fills a
// temporary store and an in-memory calendar from the same series, which agree because both are
// generated from this fixed instant. Every window is then run through the store's query and
// through the iterator, and the counts left by the last timed pass are compared.
const QDateTime now(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

struct Window {
    const char* name;
    QDateTime from;
    QDateTime to;
};

// Weekday flags of the store (Monday first) as KCalendarCore's day bits.
QBitArray weekdays(const QString& on, int from)
{
    // Bit 0 is Monday; from is where the seven flags begin in the string: 0 for weekly rules, 7
    // for monthly ones.
    QBitArray days(7);
    for (int day = 0; day < 7; ++day)
        days.setBit(day, on.at(from + day) == QLatin1Char('1'));
    return days;
}

// The same rule in KCalendarCore's terms.
void describe(KCalendarCore::Recurrence* rule, const BenchSeries& series)
{
    const QString& on = series.on;
    switch (series.repeats) {
    case Daily:
        rule->setDaily(series.every);
        break;
    case Weekly:
        rule->setWeekly(series.every, weekdays(on, 0));
        break;
    case Monthly:
        rule->setMonthly(series.every);
        // The first flag picks the monthly form: '0' means by date, with day n flagged at index n;
        // otherwise index 6 means the last day of the month, and indexes 1 to 5 name weeks whose
        // weekdays follow from index 7. So "10100001000000" gives week 2 and Monday: 14 December
        // in December 2026.
        if (on.at(0) == QLatin1Char('0')) {
            for (int day = 1; day <= 28; ++day) {
                if (on.at(day) == QLatin1Char('1'))
                    rule->addMonthlyDate(short(day));
            }
        } else if (on.at(6) == QLatin1Char('1')) {
            rule->addMonthlyDate(-1);
        } else {
            for (int week = 1; week <= 5; ++week) {
                // The fifth flag becomes -1, the last such weekday of the month, which exists even
                // in months with only four.
                if (on.at(week) == QLatin1Char('1'))
                    rule->addMonthlyPos(short(week == 5 ? -1 : week), weekdays(on, 7));
            }
        }
        break;
    default:
        // No date is added here, so day and month come from the event's start.
        rule->setYearly(series.every);
        break;
    }
}

// Calls run once more than runs, as the first call is not timed. runs must be at least 1, or the
// median would have no values.
template<typename Run>
qint64 medianTime(int runs, Run run)
{
    run(); // warm
    std::vector<qint64> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(timer.nsecsElapsed());
    }
    return median(times);
}

int zoneChild(int runs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("series.sqlite"));
    if (!generateTaskDatabase(path, 0, now)) {
        std::fprintf(stderr, "could not generate the series\n");
        return 1;
    }
    // Declared after dir, so it is destroyed first, while the folder still exists.
    Pool pool(path, QStringLiteral("bench"));
    if (!pool.start() || pool.recurrences->size() != 100) {
        std::fprintf(stderr, "the series did not load\n");
        return 1;
    }
    pool.connector->setVacuumOnClose(false);

    KCalendarCore::MemoryCalendar calendar(QTimeZone::systemTimeZone());
    for (const BenchSeries& series : benchSeries(now)) {
        // A fixed offset has no daylight saving, so TZ moves the window edges but not the series:
        // under Europe/Berlin the month begins at 23:00 UTC on 30 November.
        const QTimeZone zone(series.offsetSeconds);
        KCalendarCore::Event::Ptr event(new KCalendarCore::Event);
        event->setSummary(QStringLiteral("Series"));
        event->setDtStart(series.start.toTimeZone(zone));
        event->setDtEnd(series.start.addSecs(1800).toTimeZone(zone));
        describe(event->recurrence(), series);
        calendar.addEvent(event);
    }

    const QByteArray zoneName = qgetenv("TZ");
    // Month must stay first: the week's line divides by the time it leaves in monthTime.
    const Window windows[] = {
        {"month", QDateTime(QDate(2026, 12, 1), QTime(0, 0), Qt::LocalTime),
         QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59), Qt::LocalTime)},
        {"week", QDateTime(QDate(2026, 12, 7), QTime(0, 0), Qt::LocalTime),
         QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59), Qt::LocalTime)},
    };
    bool same = true;
    qint64 monthTime = 0;
    for (const Window& window : windows) {
        Query* query = pool.newQuery();
        query->active_from = window.from;
        query->active_to = window.to;
        query->occurrences_only = true;
        query->sort_order = SortType::StartDateAsc;
        const qint64 tavix = medianTime(runs, [query] { query->execute(); });
        const int ours = query->results->size();
        pool.deleteQuery(query);

        int theirs = 0;
        const qint64 kcal = medianTime(runs, [&] {
            // Reset on each pass, otherwise 25 runs would add up 26 passes.
            theirs = 0;
            KCalendarCore::OccurrenceIterator it(calendar, window.from, window.to);
            while (it.hasNext()) {
                it.next();
                if (it.occurrenceStartDate().isValid())
                    ++theirs;
            }
        });
        std::printf("zone=%s window=%s tavix=%.3f kcal=%.3f occurrences=%d ratio=%.2f", zoneName.constData(),
                    window.name, tavix / 1e6, kcal / 1e6, ours, double(tavix) / kcal);
        // Comparing with a QByteArray compares the text; two plain char pointers would compare
        // addresses.
        if (window.name == QByteArrayLiteral("month"))
            monthTime = tavix;
        else
            std::printf(" week_to_month=%.2f", double(tavix) / monthTime);
        // A mismatch is only remembered, so the remaining window is still measured before the
        // child returns 2.
        if (ours != theirs) {
            std::printf(" kcal_occurrences=%d MISMATCH", theirs);
            same = false;
        }
        std::printf("\n");
    }
    return same ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--zone") == 0) {
        prepareBench(1, argv, TAVIX_STAGE_SHARE_DIR);
        return zoneChild(std::max(1, atoi(argv[2])));
    }
    prepareBench(1, argv, TAVIX_STAGE_SHARE_DIR);
    // Text that is not a number reads as 0 and so becomes 5 runs.
    const int runs = argc > 1 ? std::max(5, atoi(argv[1])) : 25;
    std::printf("median of %d runs, times in ms\n", runs);
    // The children write to the same output, so an unflushed heading could appear after their
    // lines.
    std::fflush(stdout);
    int status = 0;
    for (const char* zone : {"UTC", "Europe/Berlin"}) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TZ"), QString::fromLatin1(zone));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--zone"), QString::number(runs)});
        // Covers a child that did not start, crashed or returned 1 or 2; the next zone still runs.
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "the run under TZ=%s failed\n", zone);
            status = 1;
        }
    }
    return status;
}
