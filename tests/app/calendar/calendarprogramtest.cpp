// The installed program under a private X server, on a store with a week of tasks and a
// fixed "now": a click on the home's calendar tile shows the month, a click on a week
// number the week, a click on a day column that day; each is saved as the user sees it,
// and three Backs (the window manager's close) lead back to the home screen.
#include "Alarm.h"
#include "Clock.h"
#include "Entity.h"
#include "Pool.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "Screenshots.h"
#include "StoreLocker.h"
#include "TavixDesktop.h"
#include "TimedTask.h"
#include "Todo.h"
#include "XDriver.h"

#include <QProcess>
#include <QTest>

namespace {

const int Timeout = TavixDesktop::Timeout;
// "Now" of the program: Wednesday 13 May 2026, in ISO week 20.
const QDateTime Now(QDate(2026, 5, 13), QTime(9, 20), Qt::UTC);

// Where the controls are, in their window's coordinates below the frame's bar: the
// calendar tile below the home's first three tiles, the week-number cell of the month's
// third row, and Thursday's column of the week, below the blocks of the morning.
const QPoint CalendarTile(100, 335);
const QPoint ThirdWeekNumber(40, 260);
const QPoint ThursdayColumn(430, 330);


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
        const auto at = [](const QDate& day, int hour, int minute = 0) {
            return QDateTime(day, QTime(hour, minute), Qt::UTC);
        };
        addTimedTask(&pool, QStringLiteral("Team stand-up"), at(today, 9), 15, true);
        addTimedTask(&pool, QStringLiteral("Design review"), at(today, 9, 30), 90);
        addTimedTask(&pool, QStringLiteral("Call the plumber"), at(today, 10), 30);
        addTimedTask(&pool, QStringLiteral("Lunch with Mia"), at(today, 12, 30), 60);
        addTimedTask(&pool, QStringLiteral("Dentist"), at(today.addDays(-2), 8), 60);
        addTimedTask(&pool, QStringLiteral("Gym"), at(today.addDays(-1), 18), 90);
        addTimedTask(&pool, QStringLiteral("Pick up the parcel"), at(today.addDays(1), 11), 30);
        addTimedTask(&pool, QStringLiteral("Pay the rent"), at(QDate(2026, 5, 1), 9), 60, true);
        addTimedTask(&pool, QStringLiteral("Car service"), at(QDate(2026, 5, 21), 8), 240);
        saved = pool.synchronizeToDatabase();
    }
    Tavix::Clock::setFixed(QDateTime());
    return saved;
}

} // namespace

class CalendarProgramTest : public QObject
{
    Q_OBJECT

    TavixDesktop desktop;

    // Clicks a point of a window until a window of the title shows (the first click may
    // land while the window still settles); its id, or empty.
    QString clickUntil(const QString& window, const QPoint& point, const QString& title)
    {
        const XDriver& x = desktop.x();
        for (int attempt = 0; attempt < 10; ++attempt) {
            x.click(window, point);
            const QString shown = x.waitForWindow(title, TavixDesktop::TapTimeout);
            if (!shown.isEmpty())
                return shown;
        }
        // What shows instead, for the failure's message.
        for (const QString& id : x.shownWindows())
            qWarning() << "shown:" << x.xdotool({"getwindowname", id}) << x.xdotool({"getwindowgeometry", id});
        return QString();
    }

    void saveScreen(const QString& window, const QString& title, const QString& name)
    {
        QVERIFY(Screenshots::save(desktop.x(), window, title, name));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(desktop.start(), qPrintable(desktop.errorText()));
    }

    void shouldWalkFromTheHomeThroughMonthWeekAndDayAndBack()
    {
        ProgramUser user;
        QVERIFY(fillStore(user.store()));
        QProcessEnvironment environment = desktop.environment(user);
        environment.insert(QStringLiteral("TAVIX_CLOCK_START"), Now.toString(Qt::ISODate));
        ProgramRun tavix;
        QVERIFY2(desktop.startTavix(tavix, environment), qPrintable(tavix.log()));
        const XDriver& x = desktop.x();
        const QString homeWindow = x.waitForWindow(QStringLiteral("Tavix"), Timeout);
        QVERIFY2(!homeWindow.isEmpty(), qPrintable(tavix.log()));

        const QString month = clickUntil(homeWindow, CalendarTile, QStringLiteral("2026 May"));
        QVERIFY2(!month.isEmpty(), qPrintable(tavix.log()));
        saveScreen(month, QStringLiteral("2026 May"), QStringLiteral("calendar-month-running.png"));

        const QString week = clickUntil(month, ThirdWeekNumber, QStringLiteral("Week 20"));
        QVERIFY2(!week.isEmpty(), qPrintable(tavix.log()));
        saveScreen(week, QStringLiteral("Week 20"), QStringLiteral("calendar-week-running.png"));

        const QString day = clickUntil(week, ThursdayColumn, QStringLiteral("Thu, 2026 May 14"));
        QVERIFY2(!day.isEmpty(), qPrintable(tavix.log()));
        saveScreen(day, QStringLiteral("Thu, 2026 May 14"), QStringLiteral("calendar-day-running.png"));

        // Back: the day's week, the month, then the home.
        QVERIFY(x.closeWindow(day));
        QVERIFY2(!x.waitForWindow(QStringLiteral("Week 20"), Timeout).isEmpty(), qPrintable(tavix.log()));
        QVERIFY(x.closeWindow(x.waitForWindow(QStringLiteral("Week 20"), Timeout)));
        const QString again = x.waitForWindow(QStringLiteral("2026 May"), Timeout);
        QVERIFY2(!again.isEmpty(), qPrintable(tavix.log()));
        QVERIFY(x.closeWindow(again));
        QVERIFY2(x.waitForNoWindow(QStringLiteral("2026 May"), Timeout), qPrintable(tavix.log()));
        QVERIFY2(!x.waitForWindow(QStringLiteral("Tavix"), Timeout).isEmpty(), qPrintable(tavix.log()));
        QCOMPARE(tavix.process.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(CalendarProgramTest)
#include "calendarprogramtest.moc"
