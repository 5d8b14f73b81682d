// A second Tavix started beside one that is stopped (frozen), on a private X server of
// 800 × 480: before anything else it says that it waits for the Tavix already running.
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "TavixDesktop.h"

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
};

QTEST_GUILESS_MAIN(SecondTavixProgramTest)
#include "secondtavixprogramtest.moc"
