// The installed programs started by the launcher on a private X server of 800 × 480 with
// no window manager, toured by taps as a newcomer would: every screen the home opens is
// left again by the window frame's back arrow and by Escape, ending on the home each
// time; the calendar's pages and back. Every step is saved as
// screenshots/running/NN-<screen>.png.
#include "Clock.h"
#include "Pool.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "Screenshots.h"
#include "StoreLocker.h"
#include "TavixDesktop.h"
#include "Todo.h"
#include "XDriver.h"

#include <QDir>
#include <QSettings>
#include <QtTest>

#include <csignal>

namespace {

const int Timeout = TavixDesktop::Timeout;
const char* const ReadyLine = "Home shown with ";
// "Now" of the programs: Wednesday 13 May 2026.
const QDateTime Now(QDate(2026, 5, 13), QTime(9, 20), Qt::UTC);

// Where the home's tiles are, in its window's coordinates below the frame.
const QPoint NewTaskTile(150, 50);
const QPoint AsapTile(150, 260);
const QPoint CalendarTile(100, 335);
// The month's third week number: the week of "now".
const QPoint ThirdWeekNumber(40, 254);

void addTask(Tavix::Pool* pool, const QString& name, const QDateTime& start, int minutes)
{
    Tavix::Todo* task = pool->newTodo();
    task->note = name;
    task->format_string = name + QStringLiteral(" %-1%");
    task->setTimeZone(QStringLiteral("+00:00"));
    task->setStartDate(start);
    task->setEndDate(start.addSecs(60 * minutes));
}

bool fillStore(const QString& path)
{
    Tavix::Clock::setFixed(Now);
    bool saved = false;
    {
        Tavix::Pool pool(path, QStringLiteral("fixture"));
        if (!pool.start())
            return false;
        Tavix::StoreLocker locker;
        const QDate today = Now.date();
        addTask(&pool, QStringLiteral("Design review"), QDateTime(today, QTime(10, 0), Qt::UTC), 90);
        addTask(&pool, QStringLiteral("Lunch with Mia"), QDateTime(today, QTime(12, 30), Qt::UTC), 60);
        addTask(&pool, QStringLiteral("Pick up the parcel"), QDateTime(today.addDays(1), QTime(11, 0), Qt::UTC), 30);
        saved = pool.synchronizeToDatabase();
    }
    Tavix::Clock::setFixed(QDateTime());
    return saved;
}

} // namespace

class TourProgramTest : public QObject
{
    Q_OBJECT

    TavixDesktop desktop;
    ProgramUser user;
    ProgramRun launcher;
    QString homeWindow;
    int step = 0;

    const XDriver& x() const { return desktop.x(); }

    void save(const QString& screen)
    {
        ++step;
        const QString name = QStringLiteral("running/%1-%2.png").arg(step, 2, 10, QLatin1Char('0')).arg(screen);
        QVERIFY2(desktop.screenshot(name), qPrintable(name));
    }

    // Taps a point of a window until a window shows that did not before; its id.
    QString tapForWindow(const QString& window, const QPoint& point)
    {
        const QStringList before = x().shownWindows();
        for (int attempt = 0; attempt < 5; ++attempt) {
            x().click(window, point);
            if (x().waitForAnotherWindow(before, 2000)) {
                for (const QString& id : x().shownWindows()) {
                    if (!before.contains(id) && x().xdotool({"getwindowname", id}) != QLatin1String("Tavix window frame"))
                        return id;
                }
            }
        }
        return QString();
    }

    bool homeOnTop() const
    {
        const QStringList shown = x().shownWindows();
        return shown.contains(homeWindow)
            && std::none_of(shown.begin(), shown.end(), [this](const QString& id) {
                   const QString name = x().xdotool({"getwindowname", id});
                   return id != homeWindow && name != QLatin1String("Tavix window frame")
                       && !x().xdotool({"getwindowgeometry", id}).contains(QLatin1String("1x1"));
               });
    }

    enum class Way { Arrow, Escape };

    void leave(Way way)
    {
        if (way == Way::Arrow)
            desktop.tapBack();
        else
            x().xdotool({"key", "Escape"});
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(desktop.start(), qPrintable(desktop.errorText()));
        QDir(Screenshots::path(QStringLiteral("running"))).removeRecursively();
        QDir().mkpath(Screenshots::path(QStringLiteral("running")));
        QVERIFY(fillStore(user.store()));
        QSettings(user.settingsFile(), QSettings::IniFormat).setValue("EnableDaemon", false);
        QProcessEnvironment environment = desktop.environment(user);
        environment.insert(QStringLiteral("TAVIX_CLOCK_START"), Now.toString(Qt::ISODate));
        launcher.start(desktop.programs().program(QStringLiteral("TavixLoader")), environment);
        QVERIFY2(launcher.waitFor(QLatin1String(ReadyLine), Timeout), qPrintable(launcher.log()));
        QVERIFY2(x().answerBox(QStringLiteral("Offline mode"), Timeout), qPrintable(launcher.log()));
        homeWindow = desktop.home();
        QVERIFY(!homeWindow.isEmpty());
        QVERIFY(!desktop.frame().isEmpty());
        QVERIFY(desktop.screenshot(QStringLiteral("Frame-home.png")));
        save(QStringLiteral("home"));
    }

    void shouldOpenEveryScreenOfTheHomeAndLeaveIt_data()
    {
        QTest::addColumn<QPoint>("tile");
        QTest::addColumn<int>("way");
        for (const Way way : {Way::Arrow, Way::Escape}) {
            const char* by = way == Way::Arrow ? "arrow" : "escape";
            QTest::addRow("asap-%s", by) << AsapTile << int(way);
            QTest::addRow("calendar-%s", by) << CalendarTile << int(way);
        }
    }

    void shouldOpenEveryScreenOfTheHomeAndLeaveIt()
    {
        QFETCH(QPoint, tile);
        QFETCH(int, way);
        const QString opened = tapForWindow(homeWindow, tile);
        QVERIFY2(!opened.isEmpty(), qPrintable(launcher.log()));
        const QString title = x().xdotool({"getwindowname", opened});
        const QString screen = QString::fromLatin1(QTest::currentDataTag());
        save(screen);
        if (tile == AsapTile && Way(way) == Way::Arrow) {
            desktop.tapTitle();
            QTest::qWait(500);
            QVERIFY(desktop.screenshot(QStringLiteral("Frame-list-menu.png")));
            save(screen + QStringLiteral("-menu"));
            x().xdotool({"key", "Escape"});
            QTest::qWait(300);
            QVERIFY2(x().shownWindows().contains(opened), "Escape closes the menu first");
        }
        if (tile == CalendarTile && Way(way) == Way::Arrow)
            QVERIFY(desktop.screenshot(QStringLiteral("Frame-calendar-month.png")));
        leave(Way(way));
        QVERIFY2(QTest::qWaitFor([&] { return !x().shownWindows().contains(opened); }, 10000), qPrintable(title));
        QTRY_VERIFY_WITH_TIMEOUT(homeOnTop(), 10000);
        save(screen + QStringLiteral("-back"));
    }

    void shouldCloseThePopupOverTheHome_data()
    {
        QTest::addColumn<int>("way");
        QTest::addRow("arrow") << int(Way::Arrow);
        QTest::addRow("escape") << int(Way::Escape);
    }

    void shouldCloseThePopupOverTheHome()
    {
        QFETCH(int, way);
        const QImage before = x().grab(homeWindow);
        x().click(homeWindow, NewTaskTile);
        QTest::qWait(800);
        save(QStringLiteral("new-task-chooser"));
        leave(Way(way));
        QTest::qWait(800);
        save(QStringLiteral("new-task-chooser-back"));
        QCOMPARE(x().grab(homeWindow), before);
    }

    void shouldPageTheCalendarAndComeBackToTheHome()
    {
        // The month, its weeks and days are pages of one window, each with its title.
        const QString month = tapForWindow(homeWindow, CalendarTile);
        QVERIFY2(!month.isEmpty(), qPrintable(launcher.log()));
        QCOMPARE(x().xdotool({"getwindowname", month}), QStringLiteral("2026 May"));
        for (int attempt = 0; attempt < 5 && x().waitForWindow(QStringLiteral("Week 20"), 2000).isEmpty(); ++attempt)
            x().click(month, ThirdWeekNumber);
        QVERIFY2(!x().waitForWindow(QStringLiteral("Week 20"), Timeout).isEmpty(), qPrintable(launcher.log()));
        save(QStringLiteral("calendar-week"));
        desktop.tapBack();
        QVERIFY(!x().waitForWindow(QStringLiteral("2026 May"), Timeout).isEmpty());
        save(QStringLiteral("calendar-week-back"));
        x().xdotool({"key", "Escape"});
        QVERIFY(QTest::qWaitFor([&] { return !x().shownWindows().contains(month); }, 10000));
        QTRY_VERIFY_WITH_TIMEOUT(homeOnTop(), 10000);
        save(QStringLiteral("calendar-escape-home"));
    }

    void cleanupTestCase()
    {
        // The launcher ends with the program it started.
        const QString pid = QString::number(launcher.process.processId());
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
        if (children.open(QIODevice::ReadOnly)) {
            for (const QByteArray& word : children.readAll().split(' '))
                if (word.trimmed().toLongLong() > 0)
                    ::kill(pid_t(word.trimmed().toLongLong()), SIGTERM);
        }
        QVERIFY2(launcher.waitForEnd(Timeout), qPrintable(launcher.log()));
    }
};

QTEST_GUILESS_MAIN(TourProgramTest)
#include "tourprogramtest.moc"
