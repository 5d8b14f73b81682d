#ifndef TAVIX_BENCHSUPPORT_H
#define TAVIX_BENCHSUPPORT_H

#include <QDateTime>
#include <QImage>
#include <QTemporaryDir>
#include <QString>
#include <QVector>

#include <algorithm>
#include <functional>
#include <vector>

struct sqlite3;

// A task database with the real schema and the given number of tasks, each with 3 fields
// and 1 alarm, written with the bare SQLite C API. False (logged) on failure.
bool generateTaskDatabase(const QString& path, int tasks);

// One of the benchmarks' recurring series: a sample in a fixed-offset zone, repeated by a
// rule of the kind and pattern of the task store (Repeats, repeats_every, repeats_on).
struct BenchSeries
{
    QString zone;           // "+02:00"
    int offsetSeconds = 0;  // of zone
    QDateTime start;        // UTC instant of the sample's start; it lasts 30 minutes
    int repeats = 0;
    int every = 1;
    QString on;
};

// 100 series of mixed kinds (daily, weekly on three days, monthly by days, by the second,
// the last and the fourth week, on the last day, and yearly), samples 1 to 5 years before
// now, the same for every run.
QVector<BenchSeries> benchSeries(const QDateTime& now);

// The same task database, 10 % of the tasks done, with the 100 series of benchSeries(now)
// added (each sample with 2 fields and 1 alarm, its rule ranging ten years past now).
bool generateTaskDatabase(const QString& path, int tasks, const QDateTime& now);

// Moves the generated tasks (all on one day) to days spread over the two years around now,
// at different hours and with different lengths, so every calendar page holds its share.
bool spreadTasks(const QString& path, const QDateTime& now);

// The stores of the service's cases: the generated tasks all on one day (crowded), or spread
// over the two years around now with the 100 series, due since their start (the service
// instances them at its start).
bool generateServiceStore(const QString& path, int tasks, bool spread);

// Every alarm of a store ahead: the first an hour from now, the others a minute apart after
// it; with firstInSeconds, the first alarm that many seconds from now instead (snoozed, it
// comes back in an hour).
bool moveAlarmsAhead(const QString& path, int firstInSeconds = 0);

// The stored text form of a date-time, for rows written with the C API.
QByteArray storedDate(const QDateTime& dateTime);

// The peak resident memory of this process so far, in KiB (0 where it cannot be read).
long peakResidentKiB();
// The resident memory of this process now, in KiB (0 where it cannot be read).
long residentKiB();
// The resident memory of another process now, in KiB (0 where it cannot be read).
long residentKiBOf(qint64 pid);
// Another process's own memory (Private_Clean + Private_Dirty of /proc/PID/smaps_rollup),
// with its dirty part: what it wrote, which no other program shares.
struct PrivateMemory {
    long totalKiB = 0;
    long dirtyKiB = 0;
};
PrivateMemory privateMemoryOf(qint64 pid);
// The processor time that another process (every thread) used so far, in ms; -1 where it
// cannot be read. Read from the process's processor-time clock, to the nanosecond.
double processorMsOf(qint64 pid);
// Starts the peak resident memory over from what is resident now; false where the
// system cannot.
bool resetPeakResident();

// A home of the benchmark's own, made before the application: HOME and XDG_CONFIG_HOME in a
// temporary folder and the offscreen platform, so that no run touches the user's store.
class ScratchHome
{
public:
    ScratchHome();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// A photo-like picture of the size: soft light, the number of shapes from the radius up,
// and grain, so that it compresses as a photo does. The same for every run.
QImage benchPhoto(const QSize& size, int shapes, int firstRadius);

// Runs one statement; false, with the statement and the error on stderr, on failure.
bool executeSql(sqlite3* db, const char* sql);

// The number of runs given as the first argument, else defaultRuns. Points the share folder
// at the build's staged data unless TAVIX_SHARE_DIR names one.
int prepareBench(int argc, char** argv, const char* stagedShareDir, int defaultRuns = 5);

template<typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One timed piece of work of a benchmark case, and the name its time is printed under;
// prepare, where given, runs untimed before each run (a fresh copy of a store it changes).
struct BenchWork
{
    const char* name;
    std::function<void()> run;
    std::function<void()> prepare = {};
};

// Runs the measured work and then its reference, `runs` times in turn, so that a change in
// the machine's load falls on both alike, and prints one line: `fields`; the median
// wall-clock time of each in ms under its name, and its median processor time (the whole
// process, every thread) under the name followed by "_cpu"; and "ratio=", the measured
// processor time over the reference's. The ratio uses processor time because on a busy
// machine the wall-clock time is mostly the wait for a free core, which is longer for a
// single-threaded piece of work than for one that Qt spreads over its thread pool.
// The words that tail gives, when given, end the line after the ratio (what the runs
// observed beside their times).
void benchAgainstReference(int runs, const QByteArray& fields, const BenchWork& measured, const BenchWork& reference,
                           const std::function<QByteArray()>& tail = {});

#endif
