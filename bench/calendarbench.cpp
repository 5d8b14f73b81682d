// Reloading a calendar page over 10,000 stored tasks spread over two years and 100 recurring
// series of mixed kinds (samples 1 to 5 years old): the page's own load (its query, the
// view taking the list, the task bars or blocks, the paint of what the load changed, as the
// next frame paints it, and the freeing of the page's previous query; beside it, one paint
// of the whole page, repaint_all) for a month, a week and a day, beside Query::execute() alone
// with the same bounds, run and freed, in the same run. One task in forty lasts whole days
// (the band above the hours); a last round crowds the shown week with eight tasks at every
// hour (the "+N" blocks). Then the generated stores of 10,000 and 50,000 tasks are shown as
// they are made, every task in the same hour of one day: the week and day of that hour.
// Last, what the user waits for on those stores: the calendar's window as the home opens it
// (made anew, the first time, or shown again), a change of mode and a popup's return, each
// from the tap to the page in sight painted by the event loop, with every load in between,
// beside the query of the page in sight alone and one paint of the window alone (floor_ratio:
// the wait over the two together). And how a page's query grows from a spread store of
// 50,000 tasks to one of 100,000 (goal 2.2: no faster than the store). TZ unset, as on a
// desktop; offscreen, in a scratch home folder, after the program's own start-up.
// Usage: calendarbench [runs] [month|week|day|<page>-spread|<page>-<case>|wait|wait<store>|growth], where
// wait<store> ("wait-10000-in-one-hour") times the waits on one store alone. Under
// valgrind --tool=callgrind --collect-atstart=no, each wait is counted alone, from the tap
// to the paint, and written out under its name.
#include "BenchSupport.h"
#include "CalendarContent.h"
#include "CalendarContentPager.h"
#include "CalendarEntry.h"
#include "CalendarWidget.h"
#include "Clock.h"
#include "Config.h"
#include "Paths.h"
#include "Pool.h"
#include "Query.h"
#include "Startup.h"
#include "Window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsView>
#include <QTemporaryDir>

#include <sqlite3.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT do { } while (0)
#define CALLGRIND_DUMP_STATS_AT(name) do { } while (0)
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

// "Now" of the runs: the stored tasks lie one year either side of it.
const QDateTime Now(QDate(2026, 5, 13), QTime(9, 20), Qt::UTC);
// The day of every generated task before they are spread.
const QDate CrowdedDay(2011, 3, 16);

// Moves the first tasks into the shown week, eight at each hour from 07:00 to 18:59 of
// each day, an hour long: every hour of the week and day pages overlaps eight times.
bool crowdTasks(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    const QDate monday = Now.date().addDays(1 - Now.date().dayOfWeek());
    const QByteArray first = monday.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + " 00:00:00.000";
    const QByteArray start = "strftime('%Y-%m-%d %H:%M:%f', '" + first + "', '+' || ((todo_id - 1) / 96) || ' days', "
                             "'+' || (7 + (todo_id - 1) % 96 / 8) || ' hours'";
    const QByteArray sql = "UPDATE TODO_PROJECT SET start_date = " + start + "), end_date = " + start
                           + ", '+60 minutes') WHERE is_sample = 0 AND todo_id <= 672";
    const bool ok = executeSql(db, sql.constData());
    sqlite3_close(db);
    return ok;
}

// One page in a window of the calendar's content size.
struct Page {
    QWidget top;
    CalendarContent* content;

    Page(CalendarMode mode, const QDateTime& shown)
        : content(new CalendarContent(&top, shown))
    {
        top.resize(725, 380);
        content->setGeometry(0, 0, 725, 380);
        content->setMode(mode);
        content->setDateTime(shown);
        top.show();
        QCoreApplication::processEvents();
    }

    double reload()
    {
        QElapsedTimer timer;
        timer.start();
        content->loadTodos();
        // The paint of what the reload changed on the page, as the next frame paints it (the
        // update requests the reload posted); then what the reload left to the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents(nullptr, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return timer.nsecsElapsed() / 1e6;
    }

    // One paint of the whole page in sight, as after a swipe to another period.
    double repaintAll()
    {
        QElapsedTimer timer;
        timer.start();
        content->repaint();
        return timer.nsecsElapsed() / 1e6;
    }

    // The first load of a view made anew, as the calendar makes its views when it opens
    // one or comes back to one from a popup: nothing of the tasks is placed yet. Making the
    // widgets costs the same for any tasks, and is left out.
    double open()
    {
        const CalendarMode mode = content->mode();
        content->setMode(mode == WeekMode ? DayMode : WeekMode);
        content->setMode(mode);
        QCoreApplication::processEvents();
        // Showing the new view posts repaint requests that the pass above leaves queued; the
        // program paints them with the load's own in one frame, so they are delivered here.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return reload();
    }
};

double queryAlone(CalendarMode mode, const QDateTime& shown)
{
    Tavix::Pool* pool = Tavix::Pool::instance();
    Tavix::Query* query = pool->newQuery();
    const auto bounds = CalendarContent::periodBounds(mode, shown, Config::instance()->weekStartsWith);
    query->active_from = bounds.first;
    query->active_to = bounds.second;
    query->with_recurring = true;
    query->sort_order = 3;
    // Run and freed, as every reload of a page runs one query and frees the one before.
    QElapsedTimer timer;
    timer.start();
    query->execute();
    pool->deleteQuery(query);
    return timer.nsecsElapsed() / 1e6;
}

// Stops the clock when a graphics view of the program has painted, as the event loop
// paints it: the paint event of the view's viewport (where the scene and the calendar in it
// are drawn) is let through here and its end is the instant taken. A view's own repaint()
// paints nothing of the scene, so the loop's paint is the one waited for.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(const QElapsedTimer& timer)
        : m_timer(timer)
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    bool painted() const { return m_paintedMs >= 0; }

    // Runs the event loop until the first paint (or a minute, on a machine that never paints).
    double wait()
    {
        while (!painted() && m_timer.elapsed() < 60000)
            QCoreApplication::processEvents();
        if (!painted())
            std::fprintf(stderr, "nothing painted within a minute\n");
        return m_paintedMs;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_inside || painted())
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* view = widget ? qobject_cast<QGraphicsView*>(widget->parentWidget()) : nullptr;
        if (!view || view->viewport() != widget)
            return false;
        m_inside = true;
        QCoreApplication::sendEvent(watched, event);
        m_inside = false;
        m_paintedMs = m_timer.nsecsElapsed() / 1e6;
        // A profiler counts up to this instant, as the clock does.
        CALLGRIND_TOGGLE_COLLECT;
        return true;
    }

private:
    const QElapsedTimer& m_timer;
    bool m_inside = false;
    double m_paintedMs = -1;
};

// The calendar's window as the home makes and shows it. Every wait ends with the window
// painted by the event loop, as the next frame shows it; what the loop runs in between (a
// neighbour's load that comes first) is part of the wait, and what the tap left for after
// the paint runs after the clock stops.
struct CalendarScreen {
    Window* window = nullptr;

    ~CalendarScreen() { close(); }

    CalendarWidget* calendar() const { return qobject_cast<CalendarWidget*>(window->contentWidget()); }

    // The wait of one tap, named for a profiler's count of it.
    template<typename Tap>
    static double timed(const char* name, Tap tap)
    {
        QElapsedTimer timer;
        PaintWatch watch(timer);
        CALLGRIND_TOGGLE_COLLECT;
        timer.start();
        tap();
        const double ms = watch.wait();
        if (!watch.painted()) {
            CALLGRIND_TOGGLE_COLLECT;
        }
        CALLGRIND_DUMP_STATS_AT(name);
        settle();
        return ms;
    }

    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The first tap on the home's calendar tile: the window is made, loaded and shown, on
    // the month of today.
    double openFirst()
    {
        close();
        return timed("open-first", [this] {
            window = CalendarEntry::make(nullptr);
            CalendarEntry::reloadAndShow(window);
        });
    }

    // A later tap on the tile: the window made before is reloaded and shown again.
    double openAgain()
    {
        window->hide();
        settle();
        return timed("open-again", [this] { CalendarEntry::reloadAndShow(window); });
    }

    // Day, then back to the week (or the other way): one change of mode per run.
    double changeMode(CalendarMode to)
    {
        return timed(to == DayMode ? "mode-to-day" : "mode-to-week", [this, to] {
            if (to == DayMode)
                calendar()->dayMode();
            else
                calendar()->weekMode();
        });
    }

    // The window painted again with nothing changed.
    double paintAlone() const
    {
        QWidget* viewport = qobject_cast<QGraphicsView*>(window->topLevelWidget())->viewport();
        QElapsedTimer timer;
        timer.start();
        viewport->repaint();
        return timer.nsecsElapsed() / 1e6;
    }

    // A task popup closed: the calendar reloads what the popup may have changed.
    double popupReturn()
    {
        return timed("popup-return", [this] { calendar()->reLoad(); });
    }

    void close()
    {
        delete window;
        window = nullptr;
        settle();
    }
};

const char* modeName(CalendarMode mode)
{
    switch (mode) {
    case MonthMode:
        return "month";
    case WeekMode:
        return "week";
    case DayMode:
        break;
    }
    return "day";
}

} // namespace

int main(int argc, char** argv)
{
    ScratchHome home;
    qunsetenv("TZ");
    QApplication app(argc, argv);
    Startup::prepareApplication();
    CalendarWidget::installAsCalendar();
    // A page loads in a millisecond or less, where one run's figure moves with whatever else
    // the machine does: the median is taken of many.
    const int runs = prepareBench(argc, argv, TAVIX_STAGE_SHARE_DIR, 25);
    Tavix::Clock::setFixed(Now);

    QDir().mkpath(Tavix::Paths::userDataDir());
    const QString store = Tavix::Paths::databaseFile();
    if (!generateTaskDatabase(store, 10000, Now) || !spreadTasks(store, Now) || !Tavix::Pool::instance()->start()) {
        std::fprintf(stderr, "cannot set up the store\n");
        return 1;
    }
    std::printf("TZ=(unset), 10000 tasks over two years, 100 series, median of %d runs, times in ms\n", runs);
    QDateTime shown = Now.toLocalTime();
    // A page's name (its every case), or a case's ("week-spread", "day-8-per-hour",
    // "week-50000-in-one-hour") as a second argument measures that alone (for a profiler).
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    // A reload of a shown page, or (opening) the page made, loaded and painted anew, as the
    // calendar does when it opens a view or comes back to it from a popup.
    const auto measure = [&](CalendarMode mode, const char* suffix, bool opening) {
        const QByteArray name = QByteArray(modeName(mode)) + (*suffix ? suffix : "-spread");
        if (!only.isEmpty() && only != modeName(mode) && only != name)
            return;
        Page page(mode, shown);
        std::vector<double> loads;
        std::vector<double> queries;
        std::vector<double> paints;
        page.reload(); // warm-up
        for (int run = 0; run < runs; ++run) {
            loads.push_back(opening ? page.open() : page.reload());
            queries.push_back(queryAlone(mode, shown));
            paints.push_back(page.repaintAll());
        }
        const double load = median(loads);
        const double query = median(queries);
        const int tasks = page.content->currentQuery()->results->size();
        // Beside a reload, which paints what it changed, one paint of the whole page.
        std::printf("page=%s%s tasks=%d %s=%.2f query=%.2f repaint_all=%.2f ratio=%.2f goal=2\n", modeName(mode),
                    suffix, tasks, opening ? "open" : "reload", load, query, median(paints), load / query);
        std::fflush(stdout);
    };
    // What the user waits for, from the tap to the page in sight painted. The first open
    // makes the window; every other wait reuses it.
    const auto measureWaits = [&](const QByteArray& suffix) {
        if (!only.isEmpty() && only != "wait" && only != "wait" + suffix)
            return;
        // Today is the day shown: the calendar opens on its month.
        Tavix::Clock::setFixed(shown.toUTC());
        CalendarScreen screen;
        // Beside each wait, its page's query alone and one paint of the window as the wait
        // left it (paint_ms), the least any wait for a new page costs. Each is taken right
        // after its wait, in turn with the waits: the machine's speed moves from one loop to
        // the next, and a wait and its query are to be timed at the same speed.
        struct Samples {
            std::vector<double> waits;
            std::vector<double> queries;
            std::vector<double> paints;
        };
        const auto sample = [&](Samples& into, CalendarMode mode, double wait) {
            into.waits.push_back(wait);
            into.queries.push_back(queryAlone(mode, shown));
            into.paints.push_back(screen.paintAlone());
        };
        const auto report = [&](const char* name, CalendarMode mode, const Samples& samples) {
            const double wait = median(samples.waits);
            const double query = median(samples.queries);
            const double paint = median(samples.paints);
            // The first open makes the whole window: its goal is a time, every other wait's
            // twice its page's query. floor_ratio is the wait over its floor, the query and
            // one paint of the window, where a paint passes a short query.
            const bool first = std::strcmp(name, "open-first") == 0;
            std::printf("wait=%s%s page=%s wait_ms=%.2f max_ms=%.2f query=%.2f paint_ms=%.2f ratio=%.2f "
                        "floor_ratio=%.2f %s\n",
                        name, suffix.constData(), modeName(mode), wait,
                        *std::max_element(samples.waits.begin(), samples.waits.end()), query, paint, wait / query,
                        wait / (query + paint), first ? "goal_wait_ms=300" : "goal=2");
            std::fflush(stdout);
        };
        Samples first;
        for (int run = 0; run < runs; ++run)
            sample(first, MonthMode, screen.openFirst());
        report("open-first", MonthMode, first);
        screen.calendar()->weekMode();
        CalendarScreen::settle();
        Samples again;
        for (int run = 0; run < runs; ++run)
            sample(again, WeekMode, screen.openAgain());
        report("open-again", WeekMode, again);
        Samples toDay;
        Samples toWeek;
        for (int run = 0; run < runs; ++run) {
            sample(toDay, DayMode, screen.changeMode(DayMode));
            sample(toWeek, WeekMode, screen.changeMode(WeekMode));
        }
        report("mode-to-day", DayMode, toDay);
        report("mode-to-week", WeekMode, toWeek);
        Samples popup;
        for (int run = 0; run < runs; ++run)
            sample(popup, WeekMode, screen.popupReturn());
        report("popup-return", WeekMode, popup);
        screen.close();
        Tavix::Clock::setFixed(Now);
    };
    for (CalendarMode mode : {MonthMode, WeekMode, DayMode})
        measure(mode, "", false);
    measureWaits("-10000-spread");
    // A store is set up only for the cases asked for: a single case runs alone (under a
    // profiler, setting up the larger stores would take most of the run).
    const auto asks = [&only](const QByteArray& suffix, bool waits) {
        return only.isEmpty() || only == "week" || only == "day" || (waits && only == "wait") || only.endsWith(suffix);
    };
    // The crowded week: eight tasks at every hour, so the week's columns show "+N" blocks.
    delete Tavix::Pool::instance();
    if (asks("-8-per-hour", false)) {
        if (!crowdTasks(store) || !Tavix::Pool::instance()->start()) {
            std::fprintf(stderr, "cannot crowd the week\n");
            return 1;
        }
        for (CalendarMode mode : {WeekMode, DayMode})
            measure(mode, "-8-per-hour", false);
        delete Tavix::Pool::instance();
    }
    // The crowded hour: every generated task from 08:00 to 09:30 (+02:00) of one day.
    for (const int count : {10000, 50000}) {
        const QByteArray suffix = "-" + QByteArray::number(count) + "-in-one-hour";
        if (!asks(suffix, true))
            continue;
        QFile::remove(store);
        if (!generateTaskDatabase(store, count, Now) || !Tavix::Pool::instance()->start()) {
            std::fprintf(stderr, "cannot set up the crowded hour\n");
            return 1;
        }
        shown = QDateTime(CrowdedDay, QTime(10, 0), Qt::UTC).toLocalTime();
        for (CalendarMode mode : {WeekMode, DayMode})
            measure(mode, suffix.constData(), true);
        measureWaits(suffix);
        delete Tavix::Pool::instance();
    }
    // A page's query follows the tasks it shows, not the store: the week and the day of
    // stores of 50,000 and 100,000 tasks spread over the two years.
    if (only.isEmpty() || only == "growth") {
        shown = Now.toLocalTime();
        std::map<int, std::map<CalendarMode, double>> spread;
        for (const int count : {50000, 100000}) {
            QFile::remove(store);
            if (!generateTaskDatabase(store, count, Now) || !spreadTasks(store, Now) || !Tavix::Pool::instance()->start()) {
                std::fprintf(stderr, "cannot set up the spread store\n");
                return 1;
            }
            for (CalendarMode mode : {WeekMode, DayMode}) {
                std::vector<double> queries;
                queryAlone(mode, shown); // the store's index is made at the first query
                for (int run = 0; run < runs; ++run)
                    queries.push_back(queryAlone(mode, shown));
                spread[count][mode] = median(queries);
            }
            delete Tavix::Pool::instance();
        }
        for (CalendarMode mode : {WeekMode, DayMode}) {
            const double growth = spread[100000][mode] / spread[50000][mode];
            std::printf("growth=%s-query-spread query_50000=%.2f query_100000=%.2f ratio=%.2f goal=2.2\n",
                        modeName(mode), spread[50000][mode], spread[100000][mode], growth);
        }
    }
    return 0;
}
