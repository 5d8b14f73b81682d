/*
 * Builds SQLite task stores filled by formula, and measures work in time and memory. A store
 * begins with the tables that SqliteConnector makes; the C API then writes tasks, and for some
 * stores recurring series, in one transaction, and later updates can move their dates and alarms.
 * Rows and series come from counters and a fixed seed, so between runs only the time they are
 * counted from differs. A benchmark sets its share folder and run count first, then times two
 * pieces of work in turn and prints their medians. The figures on processes come from /proc and
 * the process clocks.
 */
#include "BenchSupport.h"

#include "DateText.h"
#include "Paths.h"
#include "SqliteConnector.h"
#include "TavixTypes.h"

#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QFile>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>

#include <unistd.h>

using namespace Tavix;

namespace {

// Each position must be below size: flags(7, {0, 2, 4}) gives 1010100.
QString flags(int size, std::initializer_list<int> set)
{
    QString text(size, QLatin1Char('0'));
    for (int at : set)
        text[at] = QLatin1Char('1');
    return text;
}

// The wall-clock time and the processor time of the whole process (every thread) that one
// run of the work takes, in ms.
struct BenchTimes
{
    double wallMs;
    double cpuMs;
};

BenchTimes timed(const std::function<void()>& work)
{
    QElapsedTimer timer;
    // std::clock adds up all threads: work that keeps two cores busy for 10 ms takes about 20 ms
    // of processor time.
    const std::clock_t cpuStart = std::clock();
    timer.start();
    work();
    const double wallMs = double(timer.nsecsElapsed()) / 1e6;
    return {wallMs, double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC};
}

bool step(sqlite3_stmt* statement)
{
    // An INSERT that succeeds ends with SQLITE_DONE. The reset readies the statement for the next
    // row's values. A null statement, left by a prepare that failed, also gives false here, which
    // is how the writers below notice it.
    const bool ok = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
    return ok;
}

void bindText(sqlite3_stmt* statement, int at, const QByteArray& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; callers pass temporaries that are gone
    // before the statement is stepped.
    sqlite3_bind_text(statement, at, text.constData(), text.size(), SQLITE_TRANSIENT);
}

bool writeTasks(sqlite3* db, int tasks, int doneEvery)
{
    sqlite3_stmt* task = nullptr;
    sqlite3_stmt* field = nullptr;
    sqlite3_stmt* alarm = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO TODO_PROJECT (todo_id, start_date, end_date, time_zone, last_mod_date, creation_date, status, "
        "is_done, note, format_string, is_deleted, recurrence_id, is_sample) VALUES (?, '2011-03-16 08:00:00.000', "
        "'2011-03-16 09:30:00.000', '+02:00', '2011-03-01 10:00:00.123', '2011-03-01 10:00:00.000', 0, ?, "
        "'Something to do', '%0% %1% %-1%', 0, -1, 0)", -1, &task, nullptr);
    sqlite3_prepare_v2(db,
        "INSERT INTO FIELD (todo_id, field_type_id, last_mod_date, value, db_id, contact_id, is_deleted) "
        "VALUES (?, ?, '2011-03-01 10:00:00.456', 'Field value', '', '', 0)", -1, &field, nullptr);
    sqlite3_prepare_v2(db,
        "INSERT INTO ALARM (todo_id, last_mod_date, alarm_time, is_active, snooze, snooze_interval, is_deleted) "
        "VALUES (?, '2011-03-01 10:00:00.789', '2011-03-16 07:45:00.000', 1, 0, 5, 0)", -1, &alarm, nullptr);
    bool ok = true;
    // Ids run from 1 without gaps, so the series can take theirs from tasks + 1. The first failed
    // row ends both loops.
    for (int id = 1; ok && id <= tasks; ++id) {
        sqlite3_bind_int(task, 1, id);
        // With doneEvery 10, tasks 10, 20 and 30 are done; with 0 none is, and the first test
        // keeps the modulo from dividing by zero.
        sqlite3_bind_int(task, 2, doneEvery > 0 && id % doneEvery == 0 ? 1 : 0);
        ok = step(task);
        for (int type = 0; ok && type < 3; ++type) {
            sqlite3_bind_int(field, 1, id);
            sqlite3_bind_int(field, 2, type);
            ok = step(field);
        }
        sqlite3_bind_int(alarm, 1, id);
        ok = ok && step(alarm);
    }
    // Reached on failure too, because sqlite3_close refuses a connection that still has
    // statements. Finalizing a null one does nothing.
    sqlite3_finalize(task);
    sqlite3_finalize(field);
    sqlite3_finalize(alarm);
    return ok;
}

bool writeSeries(sqlite3* db, int firstSampleId, const QDateTime& now)
{
    sqlite3_stmt* sample = nullptr;
    sqlite3_stmt* field = nullptr;
    sqlite3_stmt* alarm = nullptr;
    sqlite3_stmt* rule = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO TODO_PROJECT (todo_id, start_date, end_date, time_zone, last_mod_date, creation_date, status, "
        "is_done, note, format_string, is_deleted, recurrence_id, is_sample) VALUES (?, ?, ?, ?, "
        "'2011-03-01 10:00:00.123', '2011-03-01 10:00:00.000', 0, 0, 'Something to do', '%0% %1%', 0, ?, 1)",
        -1, &sample, nullptr);
    sqlite3_prepare_v2(db,
        "INSERT INTO FIELD (todo_id, field_type_id, last_mod_date, value, db_id, contact_id, is_deleted) "
        "VALUES (?, ?, '2011-03-01 10:00:00.456', ?, '', '', 0)", -1, &field, nullptr);
    sqlite3_prepare_v2(db,
        "INSERT INTO ALARM (todo_id, last_mod_date, alarm_time, is_active, snooze, snooze_interval, is_deleted) "
        "VALUES (?, '2011-03-01 10:00:00.789', ?, 1, 0, 5, 0)", -1, &alarm, nullptr);
    sqlite3_prepare_v2(db,
        "INSERT INTO RECURRENCE (recurrence_id, sample_id, last_mod_date, is_active, repeats, repeats_every, "
        "repeats_on, range_start, range_end, instancing_date, is_deleted) VALUES (?, ?, '2011-03-01 10:00:00.000', "
        "1, ?, ?, ?, ?, ?, ?, 0)", -1, &rule, nullptr);
    bool ok = true;
    const QVector<BenchSeries> series = benchSeries(now);
    for (int i = 0; ok && i < series.size(); ++i) {
        const BenchSeries& one = series.at(i);
        // With 1000 tasks, series 0 gets sample 1001 and rule 1. The sample row names the rule and
        // the rule row names the sample, so both numbers are settled before either row is written.
        const int sampleId = firstSampleId + i;
        const int ruleId = i + 1;
        sqlite3_bind_int(sample, 1, sampleId);
        // Times are counted from the UTC start, with the zone stored beside them: a start at 07:00
        // gives an end at 07:30 and an alarm at 06:50.
        bindText(sample, 2, storedDate(one.start));
        bindText(sample, 3, storedDate(one.start.addSecs(1800)));
        bindText(sample, 4, one.zone.toUtf8());
        sqlite3_bind_int(sample, 5, ruleId);
        ok = step(sample);
        for (int type = 0; ok && type < 2; ++type) {
            sqlite3_bind_int(field, 1, sampleId);
            sqlite3_bind_int(field, 2, type);
            bindText(field, 3, QStringLiteral("Series %1").arg(i).toUtf8());
            ok = step(field);
        }
        sqlite3_bind_int(alarm, 1, sampleId);
        bindText(alarm, 2, storedDate(one.start.addSecs(-600)));
        ok = ok && step(alarm);
        sqlite3_bind_int(rule, 1, ruleId);
        sqlite3_bind_int(rule, 2, sampleId);
        sqlite3_bind_int(rule, 3, one.repeats);
        sqlite3_bind_int(rule, 4, one.every);
        bindText(rule, 5, one.on.toUtf8());
        bindText(rule, 6, storedDate(one.start));
        bindText(rule, 7, storedDate(now.addYears(10)));
        // The instancing date equals the start, which leaves the whole series since then to be
        // instanced.
        bindText(rule, 8, storedDate(one.start));
        ok = ok && step(rule);
    }
    sqlite3_finalize(sample);
    sqlite3_finalize(field);
    sqlite3_finalize(alarm);
    sqlite3_finalize(rule);
    return ok;
}

bool generate(const QString& path, int tasks, int doneEvery, const QDateTime* seriesNow)
{
    {
        // The connector makes the tables and is destroyed at the end of this block, before the C
        // API opens the same file.
        SqliteConnector schema(path, QStringLiteral("schema"));
        if (!schema.getQSqlDatabase())
            return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    // One transaction for all rows spares a disk flush per row. When a write fails, COMMIT is not
    // reached and closing the connection rolls the rows back.
    bool ok = executeSql(db, "BEGIN") && writeTasks(db, tasks, doneEvery);
    if (ok && seriesNow)
        ok = writeSeries(db, tasks + 1, *seriesNow);
    ok = ok && executeSql(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

} // namespace

bool generateTaskDatabase(const QString& path, int tasks)
{
    // No task is done and no series is added.
    return generate(path, tasks, 0, nullptr);
}

bool generateTaskDatabase(const QString& path, int tasks, const QDateTime& now)
{
    return generate(path, tasks, 10, &now);
}

bool spreadTasks(const QString& path, const QDateTime& now)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    // The first ten characters of the stored text serve as the date, so the days are counted from
    // a midnight 365 days before now.
    const QByteArray first = storedDate(now.addDays(-365)).left(10) + " 00:00:00.000";
    // 7919 shares no factor with 730, so 730 consecutive ids land on 730 different days. Task 1
    // goes to day 619, which is 254 days after now, at 07:00 for 60 minutes. Hours run from 6 to
    // 18 and lengths from 30 to 120 minutes. Samples keep their dates, since their rules start on
    // them.
    const QByteArray sql =
        "UPDATE TODO_PROJECT SET "
        "start_date = strftime('%Y-%m-%d %H:%M:%f', '" + first + "', "
        "  '+' || (todo_id * 7919 % 730) || ' days', '+' || (6 + todo_id % 13) || ' hours'), "
        "end_date = strftime('%Y-%m-%d %H:%M:%f', '" + first + "', "
        "  '+' || (todo_id * 7919 % 730) || ' days', '+' || (6 + todo_id % 13) || ' hours', "
        "  '+' || (30 + 30 * (todo_id % 4)) || ' minutes') "
        "WHERE is_sample = 0";
    // One task in forty lasts whole days (one to three): the band above the hours shows it.
    const QByteArray wholeDays =
        "UPDATE TODO_PROJECT SET "
        "start_date = strftime('%Y-%m-%d 00:00:00.000', start_date), "
        "end_date = strftime('%Y-%m-%d 23:59:00.000', start_date, '+' || (todo_id % 3) || ' days') "
        "WHERE is_sample = 0 AND todo_id % 40 = 0";
    // The second statement works on the dates that the first one sets, so the order matters. Task
    // 40 has 40 mod 3 = 1 and ends at 23:59 on the day after its start.
    const bool ok = executeSql(db, sql.constData()) && executeSql(db, wholeDays.constData());
    sqlite3_close(db);
    return ok;
}

bool generateServiceStore(const QString& path, int tasks, bool spread)
{
    // One instant serves both calls, so the series and the spread days are counted from the same
    // now.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return spread ? generateTaskDatabase(path, tasks, now) && spreadTasks(path, now) : generateTaskDatabase(path, tasks);
}

bool moveAlarmsAhead(const QString& path, int firstInSeconds)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    const QByteArray first = storedDate(QDateTime::currentDateTimeUtc().addSecs(3600));
    // The distance follows the id: alarm_id 3 rings one hour and three minutes from now.
    const QByteArray sql = "UPDATE ALARM SET alarm_time = strftime('%Y-%m-%d %H:%M:%f', '" + first
                           + "', '+' || (alarm_id * 60) || ' seconds')";
    bool ok = executeSql(db, sql.constData());
    // Runs after the general update, which would otherwise write over it. The lowest alarm_id is
    // looked up, so it need not be 1.
    if (ok && firstInSeconds > 0) {
        const QByteArray soon = "UPDATE ALARM SET snooze_interval = 3600, alarm_time = '"
                                + storedDate(QDateTime::currentDateTimeUtc().addSecs(firstInSeconds))
                                + "' WHERE alarm_id = (SELECT MIN(alarm_id) FROM ALARM)";
        ok = executeSql(db, soon.constData());
    }
    sqlite3_close(db);
    return ok;
}

QVector<BenchSeries> benchSeries(const QDateTime& now)
{
    // Each round draws twice, the day and then the hour; one more draw or another order would
    // change all later series.
    QRandomGenerator random(2026);
    const QString zones[] = {QStringLiteral("+02:00"), QStringLiteral("+00:00"), QStringLiteral("-05:00")};
    const int offsets[] = {2 * 3600, 0, -5 * 3600};
    QVector<BenchSeries> series;
    // Zone and interval repeat every 3 rounds and the kind every 7, so they meet in 21
    // combinations. Series 8 is weekly, with interval 3, at -05:00.
    for (int i = 0; i < 100; ++i) {
        BenchSeries one;
        one.zone = zones[i % 3];
        one.offsetSeconds = offsets[i % 3];
        // A wall time between 04:00 and 15:00 of the sample's zone, 1 to 5 years back; never
        // on 29 February, where yearly rules of other programs skip the years without one.
        QDate day = now.date().addDays(-365 - qint64(random.bounded(4 * 365)));
        if (day.month() == 2 && day.day() == 29)
            day = day.addDays(1);
        const QTime time(4 + int(random.bounded(12)), 0);
        // The wall time is first read as UTC, then the offset is taken away: 09:00 at +02:00
        // becomes 07:00 UTC, and 09:00 at -05:00 becomes 14:00 UTC.
        one.start = QDateTime(day, time, Qt::UTC).addSecs(-one.offsetSeconds);
        one.every = 1 + i % 3;
        switch (i % 7) {
        case 0: one.repeats = Tavix::Daily; break;
        case 1: one.repeats = Tavix::Weekly; one.on = flags(7, {0, 2, 4}); break;
        case 2: one.repeats = Tavix::Monthly; one.on = flags(29, {1, 15}); break;
        case 3: one.repeats = Tavix::Monthly; one.on = flags(14, {0, 2, 8, 10}); break;
        case 4: one.repeats = Tavix::Monthly; one.on = flags(14, {0, 5, 11}); break;
        case 5: one.repeats = Tavix::Monthly; one.on = flags(14, {0, 6}); break;
        default: one.repeats = Tavix::Yearly; break;
        }
        series.append(one);
    }
    return series;
}

QByteArray storedDate(const QDateTime& dateTime)
{
    return Tavix::DateText::format(dateTime).toUtf8();
}

namespace {

// A memory figure of a process ("self" or a pid) from its /proc status, in KiB (0 where it
// cannot be read).
long statusKiB(const QByteArray& field, const QString& process = QStringLiteral("self"),
               const QString& file = QStringLiteral("status"))
{
    QFile status(QStringLiteral("/proc/%1/%2").arg(process, file));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:   5120 kB" loses its name and spaces, and its first word gives 5120.
    // The colon in field keeps longer names with the same beginning from matching.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

} // namespace

long peakResidentKiB()
{
    return statusKiB("VmHWM:");
}

long residentKiB()
{
    return statusKiB("VmRSS:");
}

long residentKiBOf(qint64 pid)
{
    return pid > 0 ? statusKiB("VmRSS:", QString::number(pid)) : 0;
}

PrivateMemory privateMemoryOf(qint64 pid)
{
    PrivateMemory memory;
    if (pid <= 0)
        return memory;
    const QString rollup = QStringLiteral("smaps_rollup");
    // The two figures are separate readings, between which a busy process can change. The dirty
    // one is read once and used twice, so the total is not below it.
    memory.dirtyKiB = statusKiB("Private_Dirty:", QString::number(pid), rollup);
    memory.totalKiB = statusKiB("Private_Clean:", QString::number(pid), rollup) + memory.dirtyKiB;
    return memory;
}

double processorMsOf(qint64 pid)
{
    if (pid <= 0)
        return -1;
    // The process's own clock counts the processor time of all its threads, those that
    // ended too, to the nanosecond; /proc's utime and stime come in whole clock ticks
    // (10 ms), as coarse as a tenth of a start.
    clockid_t clock;
    timespec used{};
    // Both calls return 0 on success; when either fails, the coarser figures of /proc are used.
    if (clock_getcpuclockid(pid_t(pid), &clock) == 0 && clock_gettime(clock, &used) == 0)
        return double(used.tv_sec) * 1000.0 + double(used.tv_nsec) / 1e6;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The name in parentheses may hold spaces; the fields counted here follow it: utime
    // and stime are the 14th and 15th of the whole line.
    const QByteArray line = stat.readAll();
    // The text two characters after the last parenthesis begins with the line's third field, at
    // index 0, so the 14th and 15th are at 11 and 12.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const long ticks = sysconf(_SC_CLK_TCK);
    // At 100 ticks a second, 30 + 20 ticks give 500 ms.
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000.0 / double(ticks);
}

bool resetPeakResident()
{
    // Writing 5 here makes Linux set the peak (VmHWM) to the current resident size, so a later
    // peakResidentKiB() covers only what follows.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

bool executeSql(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    // SQLite allocates the error text, so it is released with sqlite3_free, after printing.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error);
        sqlite3_free(error);
        return false;
    }
    return true;
}

int prepareBench(int argc, char** argv, const char* stagedShareDir, int defaultRuns)
{
    if (qEnvironmentVariableIsEmpty("TAVIX_SHARE_DIR"))
        Paths::setShareDirOverride(QString::fromLocal8Bit(stagedShareDir));
    // An argument that is no number reads as 0 and becomes 1, so a given argument yields at least
    // one run.
    return argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRuns;
}

void benchAgainstReference(int runs, const QByteArray& fields, const BenchWork& measured, const BenchWork& reference,
                           const std::function<QByteArray()>& tail)
{
    // runs must be at least 1, because median() reads a middle element that an empty list lacks.
    // For an even count it takes the upper of the two: the third smallest of 4.
    std::vector<double> measuredWall;
    std::vector<double> measuredCpu;
    std::vector<double> referenceWall;
    std::vector<double> referenceCpu;
    const auto runOnce = [](const BenchWork& work) {
        if (work.prepare)
            work.prepare();
        return timed(work.run);
    };
    for (int i = 0; i < runs; ++i) {
        const BenchTimes one = runOnce(measured);
        measuredWall.push_back(one.wallMs);
        measuredCpu.push_back(one.cpuMs);
        const BenchTimes other = runOnce(reference);
        referenceWall.push_back(other.wallMs);
        referenceCpu.push_back(other.cpuMs);
    }
    // tail is called once, after the last run, so its words can sum up all of them.
    const QByteArray words = tail ? QByteArray(" ") + tail() : QByteArray();
    // The ratio divides the two medians rather than pairing runs: 30 ms over 20 ms prints 1.50,
    // and above 1 the measured work is the slower.
    std::printf("%s %s=%.2fms %s=%.2fms %s_cpu=%.2fms %s_cpu=%.2fms ratio=%.2f%s\n", fields.constData(), measured.name,
                median(measuredWall), reference.name, median(referenceWall), measured.name, median(measuredCpu),
                reference.name, median(referenceCpu), median(measuredCpu) / median(referenceCpu), words.constData());
    // Brings the line out at once, even when stdout is a pipe and would be buffered.
    std::fflush(stdout);
}

ScratchHome::ScratchHome()
{
    // Qt reads the platform when the application is made, so a later change would have no effect.
    // XDG_CONFIG_HOME is set as well, because a value from the user's environment would win over
    // HOME. The folder is deleted with this object, which must outlive the work that uses it.
    qputenv("HOME", m_dir.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

QImage benchPhoto(const QSize& size, int shapes, int firstRadius)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(90, 140, 200));
    sky.setColorAt(1, QColor(200, 170, 120));
    painter.fillRect(image.rect(), sky);
    for (int i = 0; i < shapes; ++i) {
        // The multipliers scatter the shapes without a random source, and each radius is 7 larger
        // than the one before. The remainders need a width and height above zero.
        QRadialGradient blob(QPointF((i * 733) % size.width(), (i * 419) % size.height()), firstRadius + i * 7);
        blob.setColorAt(0, QColor((i * 37) % 255, (i * 91) % 255, (i * 53) % 255, 160));
        blob.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(image.rect(), blob);
    }
    // The painter has to be finished before the loop below writes to the pixels directly.
    painter.end();
    // The start value of a xorshift generator, which must not be zero: from zero it would give
    // zero for every pixel, and so no grain.
    quint32 seed = 0x9E3779B9u;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            // One shift from -3 to 3 goes to all three channels, so the grain changes brightness
            // and hardly the hue. Clamping holds 254 + 3 at 255, where qRgb would wrap it to 1.
            const int d = int(seed % 7) - 3;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                           std::clamp(qBlue(c) + d, 0, 255));
        }
    }
    return image;
}
