// A second Tavix started beside one that is stopped (frozen), on a private X server of
// 800 × 480: before anything else it says that it waits for the Tavix already running; a
// Tavix started while the service holds the store waits behind its splash.
#include "ProcessLock.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "TavixDesktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <csignal>

namespace {

const int Timeout = TavixDesktop::Timeout;
const QString WaitingTitle = QStringLiteral("Waiting for Tavix");
const QString HeldTitle = QStringLiteral("Tavix");

} // namespace

class SecondTavixProgramTest : public QObject
{
    Q_OBJECT

    TavixDesktop desktop;
    ProgramUser user;

private slots:
    void initTestCase() { QVERIFY2(desktop.start(), qPrintable(desktop.errorText())); }

    // The first window of the second Tavix is the note that it waits (the box that it gives
    // up comes only after its long wait); it goes when the first Tavix comes back, and the
    // second one hands over to it.
    void shouldSayAtOnceThatItWaitsForTheTavixAlreadyRunning()
    {
        const QProcessEnvironment environment = desktop.environment(user);
        ProgramRun first;
        QVERIFY2(desktop.startTavix(first, environment), qPrintable(first.log()));
        QVERIFY(first.signal(SIGSTOP));
        const QStringList before = desktop.x().shownWindows();

        ProgramRun second(desktop.programs().program(QStringLiteral("Tavix")), environment);
        QVERIFY2(desktop.x().waitForAnotherWindow(before, Timeout), qPrintable(second.log()));
        QStringList shown = desktop.x().shownWindows();
        for (const QString& window : before)
            shown.removeAll(window);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(desktop.x().xdotool({"getwindowname", shown.first()}), WaitingTitle);
        QVERIFY2(second.log().contains(QLatin1String("Tavix waits for it")), qPrintable(second.log()));
        QVERIFY(desktop.screenshot(QStringLiteral("SecondTavixWaiting.png")));
        const QRect where = desktop.x().geometry(shown.first());
        QVERIFY2(QRect(0, 0, 800, 480).contains(where), qPrintable(desktop.x().xdotool({"getwindowgeometry", shown.first()})));

        QVERIFY(first.signal(SIGCONT));
        QVERIFY2(second.waitForEnd(Timeout), qPrintable(second.log()));
        QCOMPARE(second.process.exitCode(), 0);
        QVERIFY2(second.log().contains(QLatin1String("brought to the front")), qPrintable(second.log()));
        QVERIFY(desktop.x().waitForNoWindow(WaitingTitle, Timeout));
        QVERIFY(desktop.exitTavix(first));
    }

    // While the background service holds the store for a moment (its run of the day's
    // recurrences), a Tavix started meanwhile waits behind its splash: it tells of no Tavix
    // that does not answer, and opens its home once the service lets the store go.
    void shouldWaitBehindItsSplashWhileTheServiceHoldsTheStore()
    {
        ProgramUser fresh;
        const QProcessEnvironment environment = desktop.environment(fresh);
        // The service's hold, with the note its lock leaves.
        const QString name = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("TavixDaemon"));
        Tavix::ProcessLock hold(QFileInfo(fresh.store()).dir().filePath(QStringLiteral("tavix_db.owner.lock")));
        const bool held = hold.tryLock();
        QCoreApplication::setApplicationName(name);
        QVERIFY(held);

        const QStringList before = desktop.x().shownWindows();
        ProgramRun tavix(desktop.programs().program(QStringLiteral("Tavix")), environment);
        QVERIFY2(tavix.waitFor(QStringLiteral("Another program holds the task store"), Timeout), qPrintable(tavix.log()));
        QVERIFY2(desktop.x().waitForAnotherWindow(before, Timeout), qPrintable(tavix.log()));
        // A note would show within the same look at the lock; a few more looks pass.
        QTest::qWait(1500);
        QVERIFY(desktop.x().waitForWindow(WaitingTitle, 0).isEmpty());

        hold.unlock();
        QVERIFY2(tavix.waitFor(QStringLiteral("Home shown with "), Timeout), qPrintable(tavix.log()));
        QVERIFY(desktop.exitTavix(tavix));
    }
};

QTEST_GUILESS_MAIN(SecondTavixProgramTest)
#include "secondtavixprogramtest.moc"
