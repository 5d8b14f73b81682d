// Taps a user waits for, on the installed programs: the program Tavix over a store of 40
// tasks on a private Xvfb of 800 × 480 (its own HOME, runtime folder and session bus),
// each road tapped through xdotool as a user taps it, and timed from the tap to the
// first change that the road paints.
//
// What is timed: the screen is watched for a second and a half (what blinks or pulses on
// it), the button goes down (xdotool mousedown) and the screen is let stand still with its
// pressed look; the clock starts when the button comes up (the moment a Qt button acts),
// and stops at the first reading of the screen that shows something outside all of these
// (and, for a road taken from a menu, outside the screen under the menu, which shows again
// as the menu closes). So a tile's pressed look, its release, a blinking cursor and a menu
// closing do not count; the first frame of a new window, a popup, a guide fading in, a new
// icon on a button or a typed letter does.
// An animation that runs on after that first frame is not waited for. A road driven by a
// key (Return on a menu entry, the first letter typed) times the key alone.
//
// The screen is read from the X server every few milliseconds. The same tap on tapref, a
// minimal Qt Widgets program that opens a page on the same display, is the reference.
// Both times include the start of xdotool for the release, alike for both. Each road is
// left again by Escape (or the steps it names) and must lead back to the home.
// Usage: tapbench [runs] [road ...]   (default 5 runs of every road; the median is printed)
//
// Prints one line per road:
//   road=<name> tap_ms=<median> first_tap_ms=<the first run's> ref_ms=<median of the reference> ratio=<tap/ref>
//   goal=3 goal_tap_ms=300 load=<1-min load>
// The first run of a road shows what a user waits for the first time in a session.
// goal_tap_ms holds on a quiet machine only; the load average is printed beside it.
#include "DateText.h"
#include "Pool.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "StoreLocker.h"
#include "TavixDesktop.h"
#include "TimedTask.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtMath>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const int Tasks = 40;
const double Goal = 3;
const int RoadTimeoutMs = 30000;
// The window a road opens is up once its first change shows; this allows for a busy machine.
const int TitleTimeoutMs = 20000;
// How long the pressed look and a road's end must stand still before the next step.
const int PressedQuietMs = 400;
// How long the screen is watched before the timed release, for what blinks on it.
const int PreRollMs = 1500;
const int QuietMs = 1000;
// A reading of the screen keeps every fourth pixel of every fourth line.
const int Step = 4;
// The number of a contact page's road: typed where a "Call" task's contact goes.
const char* const Number = "5550123";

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
    // Readings in a line of the picture.
    int width() const { return DisplayWidth(m_display, DefaultScreen(m_display)) / Step; }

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

// A change larger than a blinking text cursor (a cursor crosses at most one column of
// the readings, a dozen of them).
const int CursorReadings = 16;
int smallChange(const Picture& picture)
{
    return std::max(CursorReadings, int(picture.size() / 400));
}

// A screen other than the one meant: more differs than a clock's minute or a count on it.
bool another(const Picture& a, const Picture& b)
{
    return difference(a, b) > int(a.size() / 20);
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

// Whether two readings show the same but for what blinks or pulses in one line of text (a
// text cursor, the pulse of the selected field): all that differs lies in one strip no
// taller than a line. Fades and slides change far more.
const int LineReadings = 80 / Step;
bool sameButABlink(const Picture& a, const Picture& b, int width)
{
    if (a.size() != b.size())
        return false;
    int top = -1;
    int bottom = -1;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        const int row = int(i) / width;
        if (top < 0)
            top = row;
        bottom = row;
    }
    return top < 0 || bottom - top < LineReadings;
}

// Waits until the screen stands still (but for a blink) for the given time; the still
// screen.
Picture settle(const ScreenReader& screen, int quietMs = QuietMs)
{
    QElapsedTimer clock;
    clock.start();
    Picture last = screen.read();
    qint64 still = 0;
    while (clock.elapsed() < RoadTimeoutMs && clock.elapsed() - still < quietMs) {
        QThread::msleep(20);
        Picture now = screen.read();
        if (difference(now, last) > smallChange(last) && !sameButABlink(now, last, screen.width())) {
            still = clock.elapsed();
            last = std::move(now);
        }
    }
    return last;
}

// The range of every channel of every reading over a while: a reading that stays inside it
// shows nothing new, however a pulse or blink stood when it was read.
class Envelope
{
public:
    void add(const Picture& picture)
    {
        if (m_low.empty()) {
            m_low = picture;
            m_high = picture;
            return;
        }
        for (size_t i = 0; i < picture.size() && i < m_low.size(); ++i) {
            m_low[i] = channelwise(m_low[i], picture[i], false);
            m_high[i] = channelwise(m_high[i], picture[i], true);
        }
    }
    // The readings outside the range by more than a step of a fade.
    int outside(const Picture& picture) const
    {
        if (picture.size() != m_low.size())
            return int(picture.size());
        int count = 0;
        for (size_t i = 0; i < picture.size(); ++i) {
            for (int shift = 0; shift < 24; shift += 8) {
                const int value = int(picture[i] >> shift & 0xff);
                if (value + Tolerance < int(m_low[i] >> shift & 0xff)
                    || value > int(m_high[i] >> shift & 0xff) + Tolerance) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    }

private:
    static const int Tolerance = 6;
    static quint32 channelwise(quint32 a, quint32 b, bool high)
    {
        quint32 result = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const quint32 x = a >> shift & 0xff;
            const quint32 y = b >> shift & 0xff;
            result |= (high ? std::max(x, y) : std::min(x, y)) << shift;
        }
        return result;
    }
    Picture m_low;
    Picture m_high;
};

// One tap or key of a road: what goes down and settles first (nothing for a key), and
// what is timed.
struct Tap
{
    QStringList down;
    QStringList up;
};

Tap tapAt(int x, int y)
{
    return {{QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("mousedown"),
             QStringLiteral("1")},
            {QStringLiteral("mouseup"), QStringLiteral("1")}};
}

Tap key(const QString& name)
{
    return {{}, {QStringLiteral("key"), name}};
}

void tap(const XDriver& x, int px, int py)
{
    x.xdotool({QStringLiteral("mousemove"), QString::number(px), QString::number(py), QStringLiteral("click"),
               QStringLiteral("1")});
}

// Milliseconds from the timed half of a tap to the first reading that shows something new:
// outside what the screen showed over a while before the press (a blink, a pulse), with
// its pressed look, and on the screens it must not be taken for; -1 when none came.
double timeTap(const ScreenReader& screen, const XDriver& x, const Tap& action, const std::vector<Picture>& known)
{
    Envelope before;
    for (const Picture& picture : known)
        before.add(picture);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < PreRollMs) {
        before.add(screen.read());
        QThread::msleep(5);
    }
    if (!action.down.isEmpty()) {
        x.xdotool(action.down);
        before.add(settle(screen, PressedQuietMs));
    }
    clock.restart();
    x.xdotool(action.up);
    while (clock.elapsed() < RoadTimeoutMs) {
        const Picture now = screen.read();
        const qint64 at = clock.nsecsElapsed();
        if (before.outside(now) > smallChange(now))
            return double(at) / 1e6;
        QThread::usleep(1000);
    }
    return -1;
}

// Whether a shown window's title matches.
bool windowShows(const XDriver& x, const QString& pattern, int timeoutMs)
{
    const QRegularExpression title(QRegularExpression::anchoredPattern(pattern));
    QElapsedTimer clock;
    clock.start();
    do {
        for (const QString& id : x.shownWindows()) {
            if (title.match(x.xdotool({QStringLiteral("getwindowname"), id})).hasMatch())
                return true;
        }
        QThread::msleep(100);
    } while (clock.elapsed() < timeoutMs);
    return false;
}

// The titles of the shown windows.
QStringList titles(const XDriver& x)
{
    QStringList names;
    for (const QString& id : x.shownWindows())
        names << x.xdotool({QStringLiteral("getwindowname"), id});
    return names;
}

// Presses Escape until no window of the given titles shows (each window may slide away
// before the next Escape reaches the one below).
bool escapeFrom(const XDriver& x, const QStringList& windows)
{
    for (const QString& title : windows) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            x.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            if (x.waitForNoWindow(title, 10000))
                break;
        }
        if (titles(x).contains(title))
            return false;
    }
    return true;
}

struct Bench
{
    const TavixDesktop& desktop;
    const ScreenReader& screen;
    QString store;
    Picture home;
    const XDriver& x() const { return desktop.x(); }
};

// A road from the home: what is done before the timed tap (false when it failed), the
// timed tap, whether it is taken from a menu over the home, the title of the window it
// opens (empty for a change in place), and how it is left again.
struct Road
{
    const char* name;
    std::function<bool(const Bench&)> prepare;
    Tap tap;
    bool fromMenu;
    QString title;
    std::function<bool(const Bench&)> leave;
    // Where the tap goes when the place is known only once the road is prepared.
    std::function<Tap(const Bench&)> place = nullptr;
};

// The chooser of the home's "new task" tile, and its buttons.
const int ChooserY = 269;
int chooserX(int button)
{
    return 149 + 126 * button;
}

bool openChooser(const Bench& bench)
{
    tap(bench.x(), 150, 106);
    settle(bench.screen);
    return true;
}

bool openMenu(const Bench& bench, int downs)
{
    bench.desktop.tapTitle();
    settle(bench.screen);
    for (int i = 0; i < downs; ++i)
        bench.x().xdotool({QStringLiteral("key"), QStringLiteral("Down")});
    settle(bench.screen);
    return true;
}

bool newTaskEditor(const Bench& bench)
{
    openChooser(bench);
    tap(bench.x(), chooserX(0), ChooserY);
    if (bench.x().waitForWindow(QStringLiteral("Task Editor"), TavixDesktop::Timeout).isEmpty())
        return false;
    settle(bench.screen);
    return true;
}

std::function<bool(const Bench&)> escapes(const QStringList& windows)
{
    return [windows](const Bench& bench) { return escapeFrom(bench.x(), windows); };
}

std::function<bool(const Bench&)> escapeOnce()
{
    return [](const Bench& bench) {
        bench.x().xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        return true;
    };
}

// The first row of the task list (the newest task) and its popup.
bool firstRowPopup(const Bench& bench)
{
    tap(bench.x(), 445, 134);
    if (bench.x().waitForWindow(QStringLiteral("Tasks .*"), TavixDesktop::Timeout).isEmpty())
        return false;
    const Picture list = settle(bench.screen);
    tap(bench.x(), 400, 101);
    return another(settle(bench.screen), list) || difference(bench.screen.read(), list) > smallChange(list);
}

// Waits until the home shows again (a note may stand over it for a few seconds).
bool backHome(const Bench& bench)
{
    QElapsedTimer clock;
    clock.start();
    while (another(settle(bench.screen), bench.home)) {
        if (clock.elapsed() > RoadTimeoutMs)
            return false;
    }
    return true;
}

// A task whose alarm falls due in a few seconds, written into the store the way the
// editor leaves it; the service hears of the write through the store's folder.
bool storeDueAlarm(const QString& store)
{
    bool written = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("alarm"));
        db.setDatabaseName(store);
        const QString now = Tavix::DateText::format(QDateTime::currentDateTimeUtc());
        const QString due = Tavix::DateText::format(QDateTime::currentDateTimeUtc().addSecs(3));
        QSqlQuery query(db);
        written = db.open()
            && query.exec(QStringLiteral("INSERT INTO TODO_PROJECT (start_date, end_date, time_zone, last_mod_date, "
                                         "creation_date, is_done, note, format_string, is_deleted, recurrence_id, "
                                         "is_sample) VALUES ('%1', '%1', '+00:00', '%1', '%1', 0, 'Water the plants', "
                                         "'Water%_the%_plants', 0, -1, 0)")
                              .arg(now))
            && query.exec(QStringLiteral("INSERT INTO ALARM (todo_id, last_mod_date, alarm_time, is_active, snooze, "
                                         "snooze_interval, is_deleted) VALUES (%1, '%2', '%3', 1, 0, 300, 0)")
                              .arg(query.lastInsertId().toInt())
                              .arg(now, due));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("alarm"));
    return written;
}

// The alarm window's Done, the right one of its three buttons.
Tap alarmDone(const Bench& bench)
{
    const QString window = bench.x().waitForWindow(QStringLiteral("Tavix Alarm"), TavixDesktop::Timeout);
    const QRect frame = bench.x().geometry(window);
    return tapAt(frame.left() + 655, frame.top() + 250);
}

std::vector<Road> roads()
{
    const auto nothing = [](const Bench&) { return true; };
    const QString tasks = QStringLiteral("Tasks .*");
    return {
        // First, while the task typed for it is the newest (the recorder's road adds tasks).
        {"call-contact-page", firstRowPopup, tapAt(276, 256), false, QStringLiteral("Contact"),
         escapes({QStringLiteral("Contact"), tasks})},
        {"things-tile", nothing, tapAt(445, 134), false, tasks, escapes({tasks})},
        {"today-tile", nothing, tapAt(445, 216), false, QStringLiteral("Today.*"), escapes({QStringLiteral("Today.*")})},
        {"asap-tile", nothing, tapAt(150, 316), false, tasks, escapes({tasks})},
        {"calendar-tile", nothing, tapAt(100, 391), false, QStringLiteral("\\d{4} .*"),
         escapes({QStringLiteral("\\d{4} .*")})},
        {"new-task-tile", nothing, tapAt(150, 106), false, QString(), escapeOnce()},
        {"chooser-text", openChooser, tapAt(chooserX(2), ChooserY), false, QStringLiteral("Text editor"),
         escapes({QStringLiteral("Text editor")})},
        {"chooser-sketch", openChooser, tapAt(chooserX(4), ChooserY), false, QStringLiteral("Sketch"),
         escapes({QStringLiteral("Sketch")})},
        {"camera", openChooser, tapAt(chooserX(1), ChooserY), false, QStringLiteral("Camera"),
         escapes({QStringLiteral("Camera"), QStringLiteral("Task Editor")})},
        {"recorder-stop-play",
         [](const Bench& bench) {
             openChooser(bench);
             tap(bench.x(), chooserX(3), ChooserY);
             if (bench.x().waitForWindow(QStringLiteral("Tavix Recorder"), TavixDesktop::Timeout).isEmpty())
                 return false;
             settle(bench.screen);
             tap(bench.x(), 182, 356);
             QThread::msleep(1500);
             return true;
         },
         tapAt(182, 356), false, QString(), escapes({QStringLiteral("Tavix Recorder"), QStringLiteral("Task Editor")})},
        {"first-key", newTaskEditor, key(QStringLiteral("W")), false, QString(),
         escapes({QStringLiteral("Task Editor")})},
        {"set-alarm",
         [](const Bench& bench) {
             // An alarm needs a deadline: "Call", a name, tomorrow and an hour, as the editor offers them.
             if (!newTaskEditor(bench))
                 return false;
             const XDriver& x = bench.x();
             tap(x, 200, 177);
             settle(bench.screen);
             x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Anna")});
             x.xdotool({QStringLiteral("key"), QStringLiteral("Right")});
             settle(bench.screen);
             tap(x, 280, 177);
             settle(bench.screen);
             // Noon in the time chooser that comes up.
             tap(x, 95, 276);
             settle(bench.screen);
             tap(x, 760, 440);
             settle(bench.screen);
             return true;
         },
         tapAt(281, 267), false, QStringLiteral("Alarm"), escapes({QStringLiteral("Alarm"), QStringLiteral("Task Editor")})},
        {"alarm-done",
         [](const Bench& bench) {
             if (!storeDueAlarm(bench.store))
                 return false;
             // It rings within its minute.
             if (bench.x().waitForWindow(QStringLiteral("Tavix Alarm"), 2 * TavixDesktop::Timeout).isEmpty())
                 return false;
             settle(bench.screen);
             return true;
         },
         Tap(), false, QString(),
         [](const Bench& bench) { return bench.x().waitForNoWindow(QStringLiteral("Tavix Alarm"), TavixDesktop::Timeout); },
         alarmDone},
        {"help", [](const Bench& bench) { return openMenu(bench, 3); }, key(QStringLiteral("Return")), true, QString(),
         escapeOnce()},
        {"alarm-settings",
         [](const Bench& bench) {
             openMenu(bench, 1);
             bench.x().xdotool({QStringLiteral("key"), QStringLiteral("Return")});
             if (bench.x().waitForWindow(QStringLiteral("Tavix Settings"), TavixDesktop::Timeout).isEmpty())
                 return false;
             settle(bench.screen);
             return true;
         },
         tapAt(220, 180), false, QStringLiteral("Alarm Settings"),
         escapes({QStringLiteral("Alarm Settings"), QStringLiteral("Tavix Settings")})},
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

// Three seconds of a tone for the recorder's microphone: 8000 Hz mono 16-bit samples.
bool writeTone(const QString& path)
{
    const int rate = 8000;
    const int count = rate * 3;
    QByteArray samples(count * 2, '\0');
    for (int i = 0; i < count; ++i) {
        const auto sample = qint16(12000 * qSin(2 * M_PI * 440 * i / rate));
        samples[2 * i] = char(sample & 0xff);
        samples[2 * i + 1] = char((sample >> 8) & 0xff);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples.size());
    out.writeRawData(samples.constData(), samples.size());
    return out.status() == QDataStream::Ok;
}

// The task the contact page's road executes: "Call" and a number typed in the editor of a
// new task, as a user gives it, and saved; the newest task, first in the list.
bool typeCallTask(const Bench& bench)
{
    if (!newTaskEditor(bench))
        return false;
    const XDriver& x = bench.x();
    x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Call")});
    settle(bench.screen);
    x.xdotool({QStringLiteral("key"), QStringLiteral("Right")});
    settle(bench.screen);
    x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QString::fromLatin1(Number)});
    settle(bench.screen);
    tap(x, 280, 440);
    return x.waitForNoWindow(QStringLiteral("Task Editor"), TavixDesktop::Timeout);
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().split(' ').value(0).toDouble();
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
    const QStringList arguments = application.arguments().mid(1);
    const int runs = arguments.isEmpty() ? 5 : std::max(1, arguments.first().toInt());
    const QStringList only = arguments.mid(1);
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
            reference.push_back(timeTap(screen, x, tapAt(400, 240), {}));
            if (x.waitForWindow(QStringLiteral("Reference page"), TavixDesktop::Timeout).isEmpty())
                return fail(QStringLiteral("the reference page did not show"));
            settle(screen);
            tap(x, 400, 50);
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
    const QString tone = user.filePath(QStringLiteral("tone.wav"));
    if (!writeTone(tone))
        return fail(QStringLiteral("the microphone's sound could not be written"));
    QProcessEnvironment environment = desktop.environment(user);
    {
        // The service runs beside the program and rings without a sound.
        QSettings settings(user.settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("EnableDaemon"), true);
        settings.setValue(QStringLiteral("AlarmSoundType"), 2);
    }
    environment.insert(QStringLiteral("TAVIX_MICROPHONE_WAV"), tone);
    ProgramRun tavix;
    if (!desktop.startTavix(tavix, environment))
        return fail(QStringLiteral("Tavix did not show its home: ") + tavix.log());
    Bench bench{desktop, screen, user.store(), settle(screen)};
    if (!typeCallTask(bench))
        return fail(QStringLiteral("the task to call could not be typed: ") + tavix.log());
    bench.home = settle(screen);

    bool allTimed = true;
    for (const Road& road : roads()) {
        if (!only.isEmpty() && !only.contains(QLatin1String(road.name)))
            continue;
        std::vector<double> times;
        QString problem;
        for (int run = 0; run < runs && problem.isEmpty(); ++run) {
            if (!road.prepare(bench)) {
                problem = QStringLiteral("it could not be prepared");
                break;
            }
            std::vector<Picture> known;
            if (road.fromMenu)
                known.push_back(bench.home);
            times.push_back(timeTap(screen, x, road.place ? road.place(bench) : road.tap, known));
            if (!road.title.isEmpty() && !windowShows(x, road.title, TitleTimeoutMs)) {
                problem = QStringLiteral("no window \"%1\"").arg(road.title);
                desktop.screenshot(QStringLiteral("tapbench-%1-window.png").arg(QLatin1String(road.name)));
            }
            settle(screen);
            if (!road.leave(bench))
                problem = QStringLiteral("its windows did not close (%1)").arg(titles(x).join(QLatin1String(", ")));
            if (!backHome(bench)) {
                problem += QStringLiteral(" the home did not come back (%1)").arg(titles(x).join(QLatin1String(", ")));
                desktop.screenshot(QStringLiteral("tapbench-%1.png").arg(QLatin1String(road.name)));
            }
        }
        const double time = median(times);
        if (!problem.isEmpty() || time < 0) {
            allTimed = false;
            std::printf("road=%s failed: %s\n", road.name, qPrintable(problem.isEmpty() ? "no change" : problem));
            std::fflush(stdout);
            if (another(screen.read(), bench.home))
                return fail(QStringLiteral("stopped: the home is lost"));
            continue;
        }
        std::printf("road=%s tap_ms=%.0f first_tap_ms=%.0f ref_ms=%.0f ratio=%.2f goal=%g goal_tap_ms=300 load=%.1f\n",
                    road.name, time, times.front(), ref, ref > 0 ? time / ref : 0.0, Goal, loadAverage());
        std::fflush(stdout);
    }
    // A road that could not be timed fails the run, so that a summary does not pass over it.
    return allTimed ? 0 : 2;
}
