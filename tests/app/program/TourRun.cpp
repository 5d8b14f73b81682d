/*
 * Drives the installed programs as a user would, by taps and keys on an X display, and judges the
 * outcome from window lists, titles and pictures. start() comes first: it brings up the display,
 * an optional window manager, a filled store and the launcher, and finds the home window that
 * later checks compare with. A visit then walks a road, saves a picture and leaves the windows in
 * reverse, with the list of opened ids passed from walk() to leave(). Problems come back as text,
 * empty meaning success, and one step counter numbers the pictures in the order they are saved.
 */
#include "TourRun.h"

#include "Clock.h"
#include "Contrast.h"
#include "Pool.h"
#include "Screenshots.h"
#include "StoreProbe.h"
#include "StoreLocker.h"
#include "TimedTask.h"
#include "Todo.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

#include <X11/Xlib.h>

// The tap points of the third week and its Wednesday, and the titles "Week 20" and "Wed, 2026 May
// 13" in openToday(), hold for this date, so they have to change together with it.
const QDateTime TourRun::Now(QDate(2026, 5, 13), QTime(9, 20), Qt::UTC);
const QPoint TourRun::PopupDelete(277, 262);
const QPoint TourRun::PopupDone(523, 262);

namespace {

const char* const ReadyLine = "Home shown with ";
// newWindow() and homeOnTop() pass over windows with this title, since the bar shows beside the
// programs' windows and is not something a tap on a road opened.
const char* const FrameTitle = "Tavix window frame";
const double LeastContrast = 4.5;
// Where the windows start on the screen: below the frame's bar.
const int ContentTop = 56;
// The home's calendar tile, the calendar's third week number (the week of Now) and that
// week's Wednesday (Now's day).
const QPoint CalendarTile(100, 391);
const QPoint ThirdWeekNumber(40, 310);
const QPoint WeekWednesday(300, 300);

// A task block's white on the calendar's day page.
bool isDayBlock(const QColor& colour)
{
    // The lightness runs from 0 to 255, so only colours close to white pass. The chooser and popup
    // checks further down use lower limits of their own.
    return colour.lightness() > 240;
}


// Writes the fixture with this process's clock held at Now, so the store and the programs started
// later agree on the day. Two tasks fall on Now's day and one on the day after, so the day page of
// today has blocks to find as well as free rows.
bool fillStore(const QString& path)
{
    Tavix::Clock::setFixed(TourRun::Now);
    bool saved = false;
    {
        // The inner scope ends the locker and then the pool before the clock is let go and before
        // start() launches the programs on the same store file.
        Tavix::Pool pool(path, QStringLiteral("fixture"));
        if (!pool.start())
            return false;
        Tavix::StoreLocker locker;
        const QDate today = TourRun::Now.date();
        addTimedTask(&pool, QStringLiteral("Design review"), QDateTime(today, QTime(10, 0), Qt::UTC), 90);
        addTimedTask(&pool, QStringLiteral("Lunch with Mia"), QDateTime(today, QTime(12, 30), Qt::UTC), 60);
        addTimedTask(&pool, QStringLiteral("Pick up the parcel"), QDateTime(today.addDays(1), QTime(11, 0), Qt::UTC), 30);
        saved = pool.synchronizeToDatabase();
    }
    // A null date and time takes the fixed moment away again, so the rest of the test process does
    // not stay at Now.
    Tavix::Clock::setFixed(QDateTime());
    return saved;
}

} // namespace

TourRun::~TourRun()
{
    // The launcher ends with the program it started.
    const qint64 pid = m_launcher.process.processId();
    // The process id is 0 when the launcher never started or has already ended; then there is
    // nothing to signal or wait for.
    if (pid > 0) {
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
        if (children.open(QIODevice::ReadOnly)) {
            // The kernel lists the child ids on one line with spaces between and after them, so
            // the last word is empty and converts to 0. The check for a positive number matters,
            // as kill() with 0 would signal the test's own process group.
            for (const QByteArray& word : children.readAll().split(' '))
                if (word.trimmed().toLongLong() > 0)
                    ::kill(pid_t(word.trimmed().toLongLong()), SIGTERM);
        }
        m_launcher.waitForEnd(Timeout);
    }
    // The window manager goes after the programs it manages. The display is still there for it,
    // because m_desktop is destroyed only once this body has ended.
    if (m_windowManager) {
        m_windowManager->terminate();
        if (!m_windowManager->waitForFinished(Timeout))
            m_windowManager->kill();
        delete m_windowManager;
    }
}

bool TourRun::start(const QStringList& windowManager, const QSize& screen)
{
    // The display comes before everything else: the window manager and the launcher both take
    // their environment from it.
    if (!m_desktop.start(screen)) {
        m_error = m_desktop.errorText();
        return false;
    }
    // Pictures of earlier runs in this run's range of numbers go; other runs' stay.
    QDir folder(Screenshots::path(QStringLiteral("running")));
    folder.mkpath(QStringLiteral("."));
    for (const QString& file : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        // The number is what stands before the first dash. With a firstStep of 100 the pictures
        // 101 to 199 go, while "07-home.png" stays. A name without a number gives 0, which is
        // below the range for any firstStep from 0 up. This has to run before the first save(),
        // which moves m_step on.
        const int number = file.section(QLatin1Char('-'), 0, 0).toInt();
        if (number > m_step && number <= m_step + 99)
            folder.remove(file);
    }
    if (!windowManager.isEmpty()) {
        // Owned by this object and deleted in the destructor, which also cleans up after a start()
        // that failed further down.
        m_windowManager = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_desktop.display());
        // With a home and a configuration folder of the run's own user, the window manager does
        // not pick up the settings of whoever runs the test.
        environment.insert(QStringLiteral("HOME"), m_user.home());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_user.filePath(QStringLiteral("config")));
        m_windowManager->setProcessEnvironment(environment);
        m_windowManager->setProcessChannelMode(QProcess::ForwardedChannels);
        // It takes the screen over: the programs start once it manages it. One that ends
        // without managing it (it could not open the display) is started again; one that
        // runs on without managing it is not.
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_windowManager->start(windowManager.first(), windowManager.mid(1));
            if (!m_windowManager->waitForStarted(Timeout)) {
                m_error = QStringLiteral("%1 did not start").arg(windowManager.first());
                return false;
            }
            // Waiting for either outcome keeps a process that ended early from using up the whole
            // Timeout before the next attempt.
            const bool settled = QTest::qWaitFor(
                [this] { return windowManagerRuns() || m_windowManager->state() == QProcess::NotRunning; }, Timeout);
            // Only a process that has ended leads to another attempt. One that is still running,
            // whether it manages the screen or the wait ran out, leaves the loop and is judged
            // below.
            if (!settled || m_windowManager->state() != QProcess::NotRunning)
                break;
        }
        // Both conditions are needed: the loop can end with a process that runs without managing
        // the screen, or after three processes that all ended.
        if (m_windowManager->state() != QProcess::Running || !windowManagerRuns()) {
            m_error = QStringLiteral("%1 does not manage the screen").arg(windowManager.first());
            return false;
        }
    }
    if (!fillStore(m_user.store())) {
        m_error = QStringLiteral("the fixture store could not be written");
        return false;
    }
    QProcessEnvironment environment = m_desktop.environment(m_user);
    // The programs get the moment the fixture was written for, as 2026-05-13T09:20:00Z.
    environment.insert(QStringLiteral("TAVIX_CLOCK_START"), Now.toString(Qt::ISODate));
    m_launcher.start(m_desktop.programs().program(QStringLiteral("TavixLoader")), environment);
    if (!m_launcher.waitFor(QLatin1String(ReadyLine), Timeout)) {
        m_error = m_launcher.log();
        return false;
    }
    if (m_beforeOfflineBox) {
        // The step can use x(), but home() is still empty while it runs, as the home window is
        // looked up only after the "Offline mode" box is answered.
        m_error = m_beforeOfflineBox();
        if (!m_error.isEmpty())
            return false;
    }
    if (!x().answerBox(QStringLiteral("Offline mode"), Timeout)) {
        m_error = m_launcher.log();
        return false;
    }
    m_home = m_desktop.home();
    if (m_home.isEmpty() || m_desktop.frame().isEmpty()) {
        m_error = QStringLiteral("no home or no frame: ") + m_launcher.log();
        return false;
    }
    return true;
}

// The list of windows is taken once, before the first tap, so a window that an earlier tap opened
// late still counts as new during a later attempt.
QString TourRun::tapForWindow(const QPoint& point)
{
    const QStringList before = x().shownWindows();
    for (int attempt = 0; attempt < 5; ++attempt) {
        x().clickScreen(point);
        // A window shows with its frame, either one first.
        QString window;
        const auto opened = [&] {
            window = newWindow(before);
            return !window.isEmpty();
        };
        if (QTest::qWaitFor(opened, TapTimeout))
            return window;
    }
    return QString();
}

QString TourRun::newWindow(const QStringList& before) const
{
    for (const QString& id : x().shownWindows()) {
        if (!before.contains(id) && x().xdotool({"getwindowname", id}) != QLatin1String(FrameTitle))
            return id;
    }
    return QString();
}

// Unlike tapForWindow(), this does not ask for a new window: a window that is already there and
// takes the title is found too, which is how a change of page within the calendar is followed.
QString TourRun::tapForTitle(const QPoint& point, const QString& title)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        x().clickScreen(point);
        const QString window = x().waitForWindow(title, TapTimeout);
        if (!window.isEmpty())
            return window;
    }
    return QString();
}

QString TourRun::openMenu()
{
    const QStringList before = x().shownWindows();
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_desktop.tapTitle();
        if (x().waitForAnotherWindow(before, TapTimeout)) {
            for (const QString& id : x().shownWindows()) {
                if (!before.contains(id))
                    return id;
            }
        }
    }
    return QString();
}

// Each step goes one of three ways: an entry of the frame's menu, a popup tap (empty title), or a
// tap that opens a window. The first and last kind end in the title check and add to opened; a
// popup adds nothing, so leave() does not look for it. On a failure, opened still holds the
// windows reached until then.
QString TourRun::walk(const Road& road, const QString& screen, QStringList* opened)
{
    for (const Tap& step : road) {
        QString window;
        if (step.menuEntry >= 0) {
            const QString menu = openMenu();
            if (menu.isEmpty())
                return QStringLiteral("%1: no menu opens from the frame's title").arg(screen);
            QTest::qWait(300);
            // One entry of the window menu is 55 pixels high, unless the menu shares out the
            // screen's height among more entries.
            const int row = step.menuEntries > 0 ? (x().geometry(menu).height() - 2) / step.menuEntries : 55;
            const QStringList before = x().shownWindows();
            x().click(menu, QPoint(100, 1 + row * step.menuEntry + row / 2));
            // The menu's own id joins the known windows, or it could be taken for the window that
            // the entry opens. The name opened stands for this check inside the branch and hides
            // the list passed to walk().
            const auto opened = [&] { return !(window = newWindow(before + QStringList{menu})).isEmpty(); };
            if (!QTest::qWaitFor(opened, Timeout))
                return QStringLiteral("%1: no window opened for \"%2\"\n%3").arg(screen, step.title, log());
        } else if (step.title.isEmpty()) {
            // A popup over the window tapped: the next tap is meant for it, so it waits for
            // the popup to show and stand still.
            // A picture that could not be taken (the grabbing tool failed on a loaded
            // machine) shows nothing, and a change from it none either. A tap that the
            // program swallowed while a screen was still opening is given again, as a
            // user would.
            const QString under = opened->isEmpty() ? m_home : opened->last();
            // The comparison below takes any difference as the popup, so the picture to compare
            // with must come from a window that has stopped moving.
            const QImage before = stillWindow(under);
            if (before.isNull())
                return QStringLiteral("%1: the window under the tap cannot be grabbed").arg(screen);
            const auto changed = [&] {
                const QImage now = x().grab(under);
                return !now.isNull() && now != before;
            };
            bool shown = false;
            for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
                x().clickScreen(step.point);
                shown = QTest::qWaitFor(changed, TapTimeout);
            }
            if (!shown)
                return QStringLiteral("%1: nothing shows after the tap at %2,%3").arg(screen).arg(step.point.x()).arg(step.point.y());
            stillWindow(under);
            continue;
        } else {
            window = tapForWindow(step.point);
        }
        if (window.isEmpty())
            return QStringLiteral("%1: no window opened for \"%2\"\n%3").arg(screen, step.title, log());
        // A window may take its whole title after it shows: a task list adds its page's
        // range once it has loaded the page.
        const QRegularExpression meant(QRegularExpression::anchoredPattern(step.title));
        QString title;
        const auto titled = [&] {
            title = x().xdotool({"getwindowname", window});
            return meant.match(title).hasMatch();
        };
        if (!QTest::qWaitFor(titled, Timeout))
            return QStringLiteral("%1: \"%2\" opened where \"%3\" was meant").arg(screen, title, step.title);
        opened->append(window);
    }
    return QString();
}

// The Escape key is sent without naming a window, so it reaches the one that has the keyboard
// focus.
void TourRun::press(Way way) const
{
    if (way == Way::Arrow)
        m_desktop.tapBack();
    else
        x().xdotool({"key", "Escape"});
}

// Goes from the last window to the first and waits for each to disappear before the next press, so
// that one press is never spent on a window still closing. An empty list leads to no press at all,
// only to the check of the home.
QString TourRun::leave(const QStringList& opened, Way way, const QString& screen)
{
    for (int i = opened.size() - 1; i >= 0; --i) {
        const QString window = opened.at(i);
        // The title is read before the press, since the window may no longer exist when the
        // message needs it.
        const QString title = x().xdotool({"getwindowname", window});
        press(way);
        if (!QTest::qWaitFor([&] { return !x().shownWindows().contains(window); }, Timeout))
            return QStringLiteral("%1: \"%2\" stays after the %3").arg(screen, title, way == Way::Arrow ? "arrow" : "Escape");
        // The first window has no other opened window under it; what lies below that one is the
        // home, checked after the loop.
        if (i > 0 && !QTest::qWaitFor([&] { return x().isMapped(opened.at(i - 1)); }, Timeout))
            return QStringLiteral("%1: the window under \"%2\" is not shown again").arg(screen, title);
    }
    if (!QTest::qWaitFor([&] { return homeOnTop(); }, Timeout))
        return QStringLiteral("%1: the home is not on top after leaving").arg(screen);
    return QString();
}

// Reads one column of pixels from under the heading downwards and takes the first unbroken run of
// white as the block. White on rows 150 to 199 of the window gives the rectangle 95,206 600×50 on
// the screen, the top moved by ContentTop. Left edge and width are fixed, not measured. A run that
// reaches the picture's last row is not reported, as only a darker row below closes it.
QRect TourRun::firstDayBlock(const QString& calendar) const
{
    const QImage page = stillWindow(calendar);
    const int below = 110; // the page's heading
    int top = -1;
    for (int y = below; y < page.height(); ++y) {
        const bool white = isDayBlock(page.pixelColor(DayColumn, y));
        if (white && top < 0)
            top = y;
        if (!white && top >= 0)
            return QRect(95, top + ContentTop, 600, y - top);
    }
    return QRect();
}

// Takes a picture every 400 milliseconds until two in a row are equal. The result may be null when
// the last grab failed, so a caller that depends on the picture has to check it, as walk() does.
QImage TourRun::stillWindow(const QString& window) const
{
    QImage picture = x().grab(window);
    for (QDeadlineTimer deadline(Timeout); !deadline.hasExpired();) {
        QTest::qWait(400);
        // Two failed grabs are alike, but no picture of the window.
        const QImage next = x().grab(window);
        if (next == picture && !next.isNull())
            break;
        picture = next;
    }
    return picture;
}

// Tries rows 100 to 270 in steps of 5 and wants 25 rows free on either side, which keeps the whole
// search between DayPageTop and DayPageBottom. With a block on rows 90 to 149 the answer is 175,
// the first candidate whose span, 150 to 200, misses it. The row is in window coordinates.
int TourRun::emptyDayRow(const QImage& page)
{
    for (int y = DayPageTop + 25; y <= DayPageBottom - 25; y += 5) {
        bool free = true;
        for (int near = y - 25; near <= y + 25 && free; ++near)
            free = !isDayBlock(page.pixelColor(DayColumn, near));
        if (free)
            return y;
    }
    return -1;
}

QString TourRun::openToday()
{
    // Week and day open as pages of this one window, so the ids that tapForTitle() finds serve
    // only as proof that the page came up.
    const QString calendar = tapForWindow(CalendarTile);
    if (calendar.isEmpty() || tapForTitle(ThirdWeekNumber, QStringLiteral("Week 20")).isEmpty()
        || tapForTitle(WeekWednesday, QStringLiteral("Wed, 2026 May 13")).isEmpty())
        return QString();
    return calendar;
}

QString TourRun::openFirstBlockPopup(const QString& calendar) const
{
    // The block is measured once, before the first tap; the attempts below all go to the same
    // point. Its rectangle is on the screen, while the pixel checked for the popup is in the
    // window.
    const QRect block = firstDayBlock(calendar);
    if (!block.isValid())
        return QStringLiteral("no task block on the day page");
    // The popup's light panel, in the calendar window.
    const QPoint panel(400, 200 - ContentTop);
    const auto light = [](const QColor& colour) { return colour.lightness() > 170; };
    for (int attempt = 0; attempt < 3; ++attempt) {
        x().clickScreen(block.center());
        if (x().waitForPixel(calendar, panel, light, TapTimeout)) {
            stillWindow(calendar); // it fades in
            return QString();
        }
    }
    return QStringLiteral("the task's popup does not show");
}

int TourRun::tapEmptySlot(const QString& calendar) const
{
    const int row = emptyDayRow(stillWindow(calendar));
    if (row < 0)
        return -1;
    // The chooser's light panel covers the dark row tapped.
    const auto light = [](const QColor& colour) { return colour.lightness() > 180; };
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The tap needs the row on the screen, ContentTop lower than in the window; the pixel
        // check that follows takes the window's own row. A row of 175 is tapped at 231.
        x().clickScreen(QPoint(DayColumn, row + ContentTop));
        if (x().waitForPixel(calendar, QPoint(DayColumn, row), light, TapTimeout)) {
            stillWindow(calendar); // it fades in
            return row;
        }
    }
    return -1;
}

QString TourRun::answerBox(const QString& title, Answer answer, const QString& screen)
{
    const QString box = x().waitForWindow(title, Timeout);
    if (box.isEmpty())
        return QStringLiteral("%1: the box \"%2\" does not show").arg(screen, title);
    // The box has to stand still before it is measured, because the place of the button is worked
    // out from that rectangle.
    stillWindow(box);
    const QRect where = placed(box);
    // The picture is saved ahead of the checks on decoration and place, so a box that fails them
    // can be looked at afterwards.
    QString problem = save(screen);
    if (!problem.isEmpty())
        return problem;
    if (isDecorated(box))
        return QStringLiteral("%1: the box is decorated (%2)").arg(screen, frameExtents(box));
    if (!QRect(0, 0, 800, 480).contains(where))
        return QStringLiteral("%1: the box stands at %2,%3 %4×%5, outside the phone's screen")
            .arg(screen).arg(where.x()).arg(where.y()).arg(where.width()).arg(where.height());
    // The buttons stand at the box's bottom right: Yes then No, or OK then Cancel.
    const int fromRight = answer == Answer::No ? 51 : answer == Answer::Cancel ? 77 : 143;
    const QPoint button(where.right() - fromRight, where.bottom() - 38);
    x().clickScreen(button);
    if (!QTest::qWaitFor([&] { return !x().shownWindows().contains(box); }, Timeout))
        return QStringLiteral("%1: the box stays after the tap at %2,%3").arg(screen).arg(button.x()).arg(button.y());
    return QString();
}

// A window stays mapped when another covers it, so the home being mapped is not enough and the
// other shown windows are looked at too. It looks once and does not wait; callers that expect a
// change poll it.
bool TourRun::homeOnTop() const
{
    if (!x().isMapped(m_home))
        return false;
    const QStringList shown = x().shownWindows();
    return std::none_of(shown.begin(), shown.end(), [this](const QString& id) {
        return id != m_home && x().xdotool({"getwindowname", id}) != QLatin1String(FrameTitle)
            && !x().xdotool({"getwindowgeometry", id}).contains(QLatin1String("1x1"));
    });
}

// The program's path comes first and its arguments after it, the form in which start() takes the
// command apart. The option keeps openbox from connecting to a session manager.
QStringList TourRun::openbox()
{
    const QString manager = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    return manager.isEmpty() ? QStringList() : QStringList{manager, QStringLiteral("--sm-disable")};
}

bool TourRun::windowManagerRuns() const
{
    return !x().xdotool({"search", "--classname", "openbox"}).isEmpty()
        || !x().run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("no such atom");
}

QRect TourRun::placed(const QString& window) const
{
    const QString info = x().run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    // The key is matched with its case, so "Width" does not hit the line "Border width". A value
    // that is not found becomes -1, and a window that cannot be read at all therefore fails the
    // bounds check in answerBox().
    auto value = [&info](const char* key) {
        const QRegularExpressionMatch match = QRegularExpression(QLatin1String(key) + QStringLiteral(":\\s+(-?[0-9]+)")).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
}

QString TourRun::frameExtents(const QString& window) const
{
    return x().run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")}).trimmed();
}

bool TourRun::isDecorated(const QString& window) const
{
    // Any digit from 1 to 9 means that at least one side has a width: "0, 0, 20, 0" is decorated,
    // "0, 0, 0, 0" is not, and neither is an answer without numbers.
    return frameExtents(window).contains(QRegularExpression(QStringLiteral("[1-9]")));
}

QString TourRun::save(const QString& screen, const QList<QRect>& words)
{
    // Counting up first makes the first picture firstStep + 1, padded to two digits: 01 after a
    // firstStep of 0. The number is used up even when the screenshot fails.
    ++m_step;
    const QString name = QStringLiteral("running/%1-%2.png").arg(m_step, 2, 10, QLatin1Char('0')).arg(screen);
    if (!m_desktop.screenshot(name))
        return QStringLiteral("%1: the screen could not be saved").arg(name);
    QStringList poor = Contrast::poorWords(QImage(Screenshots::path(name)),
                                           QList<QRect>{TavixDesktop::FrameTitleWords} + words, LeastContrast);
    for (QString& problem : poor)
        problem.prepend(name + QStringLiteral(": "));
    return poor.join(QLatin1Char('\n'));
}

QString TourRun::visit(const Screen& screen, Way way)
{
    const QString name = screen.name + (way == Way::Arrow ? QStringLiteral("-arrow") : QStringLiteral("-escape"));
    QStringList opened;
    QString problem = walk(screen.road, name, &opened);
    if (!problem.isEmpty())
        return problem;
    problem = save(name, screen.words);
    // The windows are left even when save() found a problem, so that the next visit starts from
    // the home again; both messages are then returned together.
    const QString left = leave(opened, way, name);
    return problem.isEmpty() ? left : problem + QLatin1Char('\n') + left;
}

// The "screen" column holds an index, so the test has to look it up in the same list in the same
// order. Three screens give six rows, named like the pictures that visit() saves.
void TourRun::addRows(const QList<Screen>& screens)
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("way");
    for (int i = 0; i < screens.size(); ++i) {
        QTest::addRow("%s-arrow", qPrintable(screens.at(i).name)) << i << int(Way::Arrow);
        QTest::addRow("%s-escape", qPrintable(screens.at(i).name)) << i << int(Way::Escape);
    }
}

void TourRun::addWays()
{
    QTest::addColumn<int>("way");
    QTest::addRow("arrow") << int(Way::Arrow);
    QTest::addRow("escape") << int(Way::Escape);
}

void TourRun::tapScreen(const QPoint& point, int settleMs) const
{
    x().clickScreen(point);
    QTest::qWait(settleMs);
}

QString TourRun::stored(const QString& sql) const
{
    return StoreProbe::cell(m_user.store(), sql).toString();
}

namespace {

// Asks the window manager to close a window, as its close button or Alt+F4 would
// (_NET_CLOSE_WINDOW to the root window); false when the display cannot be opened.
bool askWindowManagerToClose(const QString& display, const QString& window)
{
    Display* x = XOpenDisplay(display.toLocal8Bit().constData());
    if (!x)
        return false;
    XEvent close{};
    close.xclient.type = ClientMessage;
    // The id is read as a decimal number, the form in which xdotool prints window ids.
    close.xclient.window = Window(window.toULong());
    close.xclient.message_type = XInternAtom(x, "_NET_CLOSE_WINDOW", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = CurrentTime;
    close.xclient.data.l[1] = 2; // asked by a pager or a user's tool
    // The event goes to the root window with the two masks a window manager listens on. It is only
    // a request: nothing tells here whether it was followed, so the caller has to watch the
    // windows.
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &close);
    // Closing the connection also sends out what is still queued, so the event needs no flush of
    // its own.
    XCloseDisplay(x);
    return true;
}

} // namespace

// Needs a run started with a window manager, since no one else acts on the close request.
QString TourRun::closeFrameByWindowManager(const QString& screen)
{
    const QString bar = m_desktop.frame();
    QStringList opened;
    QString problem = walk(Road{menu(0, QStringLiteral("Tavix Settings"))}, screen + QStringLiteral("-settings"), &opened);
    if (!problem.isEmpty())
        return problem;
    if (!askWindowManagerToClose(m_desktop.display(), bar))
        return QStringLiteral("the display cannot be opened");
    if (!QTest::qWaitFor([this] { return homeOnTop(); }, Timeout))
        return QStringLiteral("the settings stay over the home after the window manager's close");
    if (!x().isMapped(bar))
        return QStringLiteral("the window manager's close over the settings took the bar away");
    askWindowManagerToClose(m_desktop.display(), bar);
    // The second close should change nothing, so there is no event to wait for; a fixed second
    // gives a wrong reaction time to show before the bar and the home are checked.
    QTest::qWait(1000);
    if (!x().isMapped(bar))
        return QStringLiteral("the window manager's close over the home took the bar away");
    if (!homeOnTop())
        return QStringLiteral("the home is not on top after the window manager's close");
    return save(screen + QStringLiteral("-frame"));
}
