// Taps a user waits for, on the installed programs: the program Tavix over a store of 40
// tasks on a private Xvfb of 800 × 480 (its own HOME, runtime folder and session bus),
// each road from the home tapped through xdotool as a user taps it, and timed from the
// tap until the screen shows the change. The screen is read from the X server every few
// milliseconds while the change comes and until it has stood still for a second; the
// time of the change is that of the first reading that is nearer to the screen it ends on
// than to the screen before the tap, so a tile's pressed look alone does not count, and a
// fade counts from its middle. The same tap on tapref, a minimal Qt Widgets program that
// opens a page on the same display, is the reference. Both counts include the start of
// xdotool, alike for both. Each road is left again by Escape before the next tap.
// Usage: tapbench [runs]     (default 5 runs of every road; the median is printed)
//
// Prints one line per road:
//   road=<name> tap_ms=<median> first_change_ms=<median of the first change of any kind> ref_ms=<median of the reference> ratio=<tap/ref> goal=3 goal_tap_ms=300
// goal_tap_ms holds on a quiet machine only.
#include "Pool.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "StoreLocker.h"
#include "TavixDesktop.h"
#include "TimedTask.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

namespace {

const int Tasks = 40;
const double Goal = 3;
const int QuietMs = 1000;
const int RoadTimeoutMs = 30000;
// A reading of the screen keeps every fourth pixel of every fourth line.
const int Step = 4;

using Picture = std::vector<quint32>;

// The screen as the X server has it, read directly (no helper process between readings).
class ScreenReader
{
public:
    explicit ScreenReader(const QString& display) : m_display(XOpenDisplay(display.toLocal8Bit().constData())) {}
    ~ScreenReader()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display; }

    Picture read() const
    {
        Picture picture;
        const Window root = DefaultRootWindow(m_display);
        XWindowAttributes attributes;
        XGetWindowAttributes(m_display, root, &attributes);
        XImage* image = XGetImage(m_display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                  AllPlanes, ZPixmap);
        if (!image)
            return picture;
        picture.reserve(size_t(attributes.width / Step * attributes.height / Step));
        for (int y = 0; y < attributes.height; y += Step)
            for (int x = 0; x < attributes.width; x += Step)
                picture.push_back(quint32(XGetPixel(image, x, y)));
        XDestroyImage(image);
        return picture;
    }

private:
    Display* m_display;
};

int difference(const Picture& a, const Picture& b)
{
    if (a.size() != b.size())
        return int(std::max(a.size(), b.size()));
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i];
    return count;
}

// A change larger than a blinking text cursor.
bool changed(const Picture& a, const Picture& b)
{
    return difference(a, b) > int(a.size() / 400);
}

// A screen other than the one meant: more differs than a clock's minute or a count on it.
bool another(const Picture& a, const Picture& b)
{
    return difference(a, b) > int(a.size() / 20);
}

// Milliseconds from an action to the first reading of the screen that differs from the
// one before it (a pressed look counts), and to the first reading nearer the end than the
// start (the change itself); -1 when nothing changed.
struct Change
{
    double first = -1;
    double change = -1;
};

// Reads the screen from just before the action until it has changed and then stood still.
Change timeChange(const ScreenReader& screen, const std::function<void()>& action)
{
    const Picture before = screen.read();
    std::vector<std::pair<qint64, Picture>> readings;
    QElapsedTimer clock;
    clock.start();
    action();
    qint64 lastChange = -1;
    Picture last = before;
    while (clock.elapsed() < RoadTimeoutMs) {
        Picture now = screen.read();
        const qint64 at = clock.nsecsElapsed();
        if (changed(now, last)) {
            lastChange = at / 1000000;
            last = now;
        }
        readings.emplace_back(at, std::move(now));
        if (lastChange >= 0 && clock.elapsed() - lastChange > QuietMs)
            break;
        QThread::usleep(2000);
    }
    Change result;
    if (lastChange < 0)
        return result;
    const Picture& end = readings.back().second;
    for (const auto& reading : readings) {
        if (result.first < 0 && changed(reading.second, before))
            result.first = double(reading.first) / 1e6;
        if (difference(reading.second, end) < difference(reading.second, before)) {
            result.change = double(reading.first) / 1e6;
            break;
        }
    }
    return result;
}

double median(std::vector<double> values)
{
    values.erase(std::remove(values.begin(), values.end(), -1.0), values.end());
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Waits until the screen stands still for a second.
void settle(const ScreenReader& screen)
{
    QElapsedTimer clock;
    clock.start();
    Picture last = screen.read();
    qint64 still = 0;
    while (clock.elapsed() < RoadTimeoutMs && clock.elapsed() - still < QuietMs) {
        QThread::msleep(50);
        Picture now = screen.read();
        if (changed(now, last)) {
            still = clock.elapsed();
            last = std::move(now);
        }
    }
}

// Whether a shown window's title matches.
bool windowShows(const XDriver& x, const QString& pattern)
{
    const QRegularExpression title(QRegularExpression::anchoredPattern(pattern));
    for (const QString& id : x.shownWindows()) {
        if (title.match(x.xdotool({QStringLiteral("getwindowname"), id})).hasMatch())
            return true;
    }
    return false;
}

// A road from the home: what is done before the timed tap, the timed tap, the title of
// the window it opens (empty for a popup over the home), and how many Escapes lead back.
struct Road
{
    const char* name;
    std::function<void(const TavixDesktop&)> prepare;
    QStringList tap;
    QString title;
    int escapes;
};

QStringList tapAt(int x, int y)
{
    return {QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
            QStringLiteral("1")};
}

std::vector<Road> roads()
{
    const auto nothing = [](const TavixDesktop&) {};
    const auto openChooser = [](const TavixDesktop& desktop) {
        desktop.x().xdotool(tapAt(150, 106));
        QThread::msleep(1500);
    };
    const auto openMenu = [](const TavixDesktop& desktop) {
        desktop.tapTitle();
        QThread::msleep(1500);
    };
    return {
        {"things-tile", nothing, tapAt(445, 134), QStringLiteral("Tasks .*"), 1},
        {"today-tile", nothing, tapAt(445, 216), QStringLiteral("Today.*"), 1},
        {"asap-tile", nothing, tapAt(150, 316), QStringLiteral("Tasks .*"), 1},
        {"calendar-tile", nothing, tapAt(100, 391), QStringLiteral("\\d{4} .*"), 1},
        {"new-task-tile", nothing, tapAt(150, 106), QString(), 1},
        {"chooser-text", openChooser, tapAt(401, 269), QStringLiteral("Text editor"), 1},
        {"chooser-sketch", openChooser, tapAt(653, 269), QStringLiteral("Sketch"), 1},
        {"help",
         [openMenu](const TavixDesktop& desktop) {
             openMenu(desktop);
             desktop.x().xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"),
                                  QStringLiteral("Down")});
         },
         {QStringLiteral("key"), QStringLiteral("Return")}, QString(), 1},
        {"alarm-settings",
         [openMenu](const TavixDesktop& desktop) {
             openMenu(desktop);
             desktop.x().xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
             desktop.x().waitForWindow(QStringLiteral("Tavix Settings"), TavixDesktop::Timeout);
             QThread::msleep(1500);
         },
         tapAt(220, 180), QStringLiteral("Alarm Settings"), 2},
    };
}

bool fillStore(const QString& path)
{
    Tavix::Pool pool(path, QStringLiteral("tapbench"));
    if (!pool.start())
        return false;
    Tavix::StoreLocker locker;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < Tasks; ++i) {
        const QDateTime start(now.date().addDays(i % 10 - 3), QTime(8 + i % 9, (i * 7) % 60), Qt::UTC);
        addTimedTask(&pool, QStringLiteral("Task %1").arg(i + 1), start, 30 + 15 * (i % 4), i % 5 == 0);
    }
    return pool.synchronizeToDatabase();
}

// A session bus of this run's own, ended with it.
class SessionBus
{
public:
    bool start()
    {
        m_process.start(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_process.waitForStarted(30000) || !m_process.waitForReadyRead(30000))
            return false;
        const QByteArray address = m_process.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
        return !address.isEmpty();
    }
    ~SessionBus()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

private:
    QProcess m_process;
};

int fail(const QString& why)
{
    std::fprintf(stderr, "tapbench: %s\n", qPrintable(why));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    if (qEnvironmentVariableIsEmpty("TAVIX_BUILD_DIR"))
        qputenv("TAVIX_BUILD_DIR", TAVIX_BUILD_DIR);
    qunsetenv("TZ");

    SessionBus bus;
    if (!bus.start())
        return fail(QStringLiteral("no session bus"));
    TavixDesktop desktop;
    if (!desktop.start())
        return fail(desktop.errorText());
    ScreenReader screen(desktop.display());
    if (!screen.isOpen())
        return fail(QStringLiteral("the display cannot be read"));
    const XDriver& x = desktop.x();

    // The reference first, alone on the display.
    std::vector<double> reference;
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), desktop.display());
        ProgramRun ref(QStringLiteral(TAVIX_REFERENCE), environment);
        if (x.waitForWindow(QStringLiteral("Reference"), TavixDesktop::Timeout).isEmpty())
            return fail(QStringLiteral("the reference did not show"));
        settle(screen);
        for (int run = 0; run < runs; ++run) {
            reference.push_back(timeChange(screen, [&x] { x.xdotool(tapAt(400, 240)); }).change);
            x.xdotool(tapAt(400, 50));
            x.waitForNoWindow(QStringLiteral("Reference page"), TavixDesktop::Timeout);
            settle(screen);
        }
    }
    const double ref = median(reference);
    x.waitForNoWindow(QStringLiteral("Reference"), TavixDesktop::Timeout);

    ProgramUser user;
    // The store is written with the installed set-up script.
    qputenv("TAVIX_SHARE_DIR", desktop.programs().shareDir().toLocal8Bit());
    if (!fillStore(user.store()))
        return fail(QStringLiteral("the store could not be written"));
    ProgramRun tavix;
    if (!desktop.startTavix(tavix, desktop.environment(user)))
        return fail(QStringLiteral("Tavix did not show its home: ") + tavix.log());
    settle(screen);
    const Picture home = screen.read();

    for (const Road& road : roads()) {
        std::vector<double> times;
        std::vector<double> firsts;
        QString problem;
        for (int run = 0; run < runs && problem.isEmpty(); ++run) {
            road.prepare(desktop);
            const Change change = timeChange(screen, [&x, &road] { x.xdotool(road.tap); });
            times.push_back(change.change);
            firsts.push_back(change.first);
            if (!road.title.isEmpty() && !windowShows(x, road.title))
                problem = QStringLiteral("no window \"%1\"").arg(road.title);
            for (int i = 0; i < road.escapes; ++i) {
                x.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
                // Each window slides away before the next Escape reaches the one below.
                QThread::msleep(1500);
            }
            settle(screen);
            if (another(screen.read(), home))
                problem = QStringLiteral("the home did not come back");
        }
        const double tap = median(times);
        if (!problem.isEmpty() || tap < 0) {
            std::printf("road=%s failed: %s\n", road.name, qPrintable(problem.isEmpty() ? "no change" : problem));
            std::fflush(stdout);
            if (another(screen.read(), home))
                return fail(QStringLiteral("stopped: the home is lost"));
            continue;
        }
        std::printf("road=%s tap_ms=%.0f first_change_ms=%.0f ref_ms=%.0f ratio=%.2f goal=%g goal_tap_ms=300\n",
                    road.name, tap, median(firsts), ref, ref > 0 ? tap / ref : 0.0, Goal);
        std::fflush(stdout);
    }
    return 0;
}
