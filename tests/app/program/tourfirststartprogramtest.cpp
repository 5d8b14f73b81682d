// A first start on a desktop larger than the phone: a private X server of 1920 × 1080 under
// openbox. The question about the background services stands over the home, centred on it
// and inside the phone's 800 × 480 at the screen's top left.
#include "TourRun.h"

#include <QSettings>
#include <QTest>

namespace {

const QSize Desktop(1920, 1080);
const QRect Room(0, 56, 800, 424);
const QString Question = QStringLiteral("Tavix background services");

} // namespace

class TourFirstStartProgramTest : public QObject
{
    Q_OBJECT

    TourRun run{1900};
    QRect asked;

    // The question, which comes before anything else: its place, a screenshot, and Yes
    // (which keeps the services on) once it is known to stand inside the phone's screen.
    QString meetQuestion()
    {
        const QString box = run.x().waitForWindow(Question, TourRun::Timeout);
        if (box.isEmpty())
            return QStringLiteral("the first start's question does not show: ") + run.log();
        run.stillWindow(box);
        asked = run.placed(box);
        if (!run.desktop().screenshot(QStringLiteral("FirstStartQuestion1920.png")))
            return QStringLiteral("no screenshot");
        return run.answerBox(Question, TourRun::Answer::Yes, QStringLiteral("first-start-question"));
    }

private slots:
    void initTestCase()
    {
        const QStringList manager = TourRun::openbox();
        if (manager.isEmpty())
            QSKIP("openbox is not installed (scripts/install-deps test-packages.txt installs it): the first start on a large desktop is skipped");
        QSettings(run.user().settingsFile(), QSettings::IniFormat).setValue(QStringLiteral("FirstStart"), true);
        run.setBeforeOfflineBox([this] { return meetQuestion(); });
        QVERIFY2(run.start(manager, Desktop), qPrintable(run.errorText()));
        QVERIFY2(run.windowManagerRuns(), "openbox does not manage the screen");
    }

    // Inside the phone's screen (the tour's answer checks it) and centred on the home.
    void shouldAskTheFirstStartQuestionCentredOnTheHome()
    {
        const QPoint off = asked.center() - Room.center();
        QVERIFY2(off.manhattanLength() <= 2, qPrintable(QStringLiteral("the box stands at %1,%2 %3×%4")
                                                             .arg(asked.x())
                                                             .arg(asked.y())
                                                             .arg(asked.width())
                                                             .arg(asked.height())));
    }
};

QTEST_GUILESS_MAIN(TourFirstStartProgramTest)
#include "tourfirststartprogramtest.moc"
